#!/bin/sh
# Signs the freshly linked executable in place (platform/WindowsSigning.cmake):
# SHA-256, the product's name and version as description, its page as URL, a
# time stamp when a server is given. The password comes from QF_SIGN_PASSWORD
# and reaches osslsigncode on its standard input.
#
# The signed copy is written beside the executable and renamed over it; when
# signing fails, the unsigned executable is deleted as well, so that the build
# fails, leaves no unsigned file where the signed one belongs, and links and
# signs again next time.
#
# Usage: sign_executable.sh OSSLSIGNCODE PKCS12 DESCRIPTION URL TIMESTAMP_URL EXE
set -u
tool=$1 pkcs12=$2 description=$3 url=$4 timestamp_url=$5 exe=$6
signing="$exe.signing"

fail() {
    rm -f "$signing" "$exe"
    echo "qf_installer: $1; $exe removed" >&2
    exit 1
}

[ "${QF_SIGN_PASSWORD+set}" = set ] ||
    fail "QF_SIGN_PASSWORD is not set in the environment, so $pkcs12 cannot be opened"

# An empty password (a certificate exported without one) is no secret, and
# osslsigncode reads none from an empty pipe.
if [ -n "$QF_SIGN_PASSWORD" ]; then
    set -- sign -pkcs12 "$pkcs12" -readpass -
else
    set -- sign -pkcs12 "$pkcs12" -pass ""
fi
set -- "$@" -h sha256 -n "$description" -i "$url"
[ -n "$timestamp_url" ] && set -- "$@" -ts "$timestamp_url"

rm -f "$signing"
# printf is the shell's own, so the password is on no process's command line;
# osslsigncode's environment does not carry it either.
printf '%s' "$QF_SIGN_PASSWORD" | (unset QF_SIGN_PASSWORD; exec "$tool" "$@" -in "$exe" -out "$signing") ||
    fail "signing with $pkcs12 failed"
chmod +x "$signing" && mv -f "$signing" "$exe" || fail "the signed executable could not replace the unsigned one"
echo "qf_installer: $exe signed as \"$description\""
