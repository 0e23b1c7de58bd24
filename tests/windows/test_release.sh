#!/usr/bin/env bash
# A release build as a maker makes it and as anyone can check it, in a
# temporary folder:
#   - a second checkout of the same commit, in another folder and later,
#     cross-built through the tree's compiler cache, gives a Windows executable
#     byte-identical to build-win's, and a Linux executable identical to the
#     Linux build's;
#   - signed there with a code-signing certificate made on the spot, the build
#     says so, keeps the password out of its log and cache, and the signature
#     verifies against that certificate, naming the product and its page;
#   - one byte flipped inside an embedded archive breaks the signature;
#   - the signature stripped, the file is the unsigned build's, byte for byte;
#   - the signed executable installs under Wine;
#   - a wrong or missing password, a certificate gone or a time-stamp server
#     that does not answer fails the signing step with osslsigncode's message
#     and leaves no executable behind; the next build signs again.
# No time-stamp server is reachable here, so the signatures carry none.
#
# Usage: test_release.sh WINDOWS_EXE LINUX_EXE OUTPUT_DIR
#   WINDOWS_EXE: build-win's unsigned qf_installer.exe; LINUX_EXE: the Linux
#   build's qf_installer, whose build folder's cache gives the options to copy.
# Prints "N passed, N failed" last; exits non-zero when a check failed.

set -uo pipefail

WIN_EXE=$(realpath "$1")
LINUX_EXE=$(realpath "$2")
OUT=$3
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
SOURCE_DIR=$(cd "$HERE/../.." && pwd)
PYTHON=/usr/bin/python3
SIGN=/usr/bin/osslsigncode

passed=0
failed=0

rm -rf "$OUT"
mkdir -p "$OUT"
OUT=$(realpath "$OUT")

ROOT=$(mktemp -d "${TMPDIR:-/tmp}/qf-release.XXXXXX")
export HOME="$ROOT/home" XDG_CONFIG_HOME="$ROOT/config" TMPDIR="$ROOT/tmp"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$TMPDIR"
unset QF_SIGN_PKCS12 QF_SIGN_PASSWORD QF_SIGN_TIMESTAMP_URL SOURCE_DATE_EPOCH
# The second checkout lies deeper than the first, so no path can match by chance.
COPY="$ROOT/a/second/checkout"
CERT="$ROOT/certificate"

cleanup() {
    [ -d "$ROOT/prefix" ] && WINEPREFIX="$ROOT/prefix" timeout 20 wineserver -k 2>/dev/null
    rm -rf "$ROOT"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

check() {
    local name=$1
    shift
    echo "-- $name" >&2
    if "$@"; then
        passed=$((passed + 1))
        echo "   ok" >&2
    else
        failed=$((failed + 1))
        echo "   FAIL" >&2
        { echo "== $name"; cat "$ROOT/log" 2>/dev/null; } >>"$OUT/failures.txt"
    fi
}

# seconds COMMAND...: runs it, printing how long it took.
seconds() {
    local start=$SECONDS
    "$@"
    local rc=$?
    echo "   ($((SECONDS - start)) s)" >&2
    return $rc
}

copy_exe="$COPY/build-win/qf_installer_artefacts/Release/qf_installer.exe"

#==============================================================================
# The same commit, checked out again elsewhere, with the working tree's
# uncommitted files laid over it (the test runs on a working tree).
second_checkout() {
    git clone -q --shared --no-checkout "$SOURCE_DIR" "$COPY" &&
        git -C "$COPY" reset -q "$(git -C "$SOURCE_DIR" rev-parse HEAD)" &&
        mkdir -p "$SOURCE_DIR/build-ccache" &&
        (cd "$SOURCE_DIR" && git ls-files -z --cached --others --exclude-standard |
             grep -zv '^build-ccache$' | tar --null --ignore-failed-read -T - -cf -) |
        tar -C "$COPY" -xf - &&
        ln -s "$(realpath "$SOURCE_DIR/build-ccache")" "$COPY/build-ccache"
}

windows_build_is_reproducible() {
    bash "$COPY/tools/build-windows.sh" "$COPY/build-win" >"$ROOT/log" 2>&1 &&
        [ "$(grep -c "is unsigned" "$ROOT/log")" -eq 1 ] &&
        cmp "$WIN_EXE" "$copy_exe" >&2
}

linux_build_is_reproducible() {
    local build
    build=$(dirname "$(dirname "$(dirname "$LINUX_EXE")")")
    # The Linux build's own options, the compiler cache's included.
    local options=()
    mapfile -t options < <(sed -n -E 's/^(CMAKE_BUILD_TYPE|QF_BUILD_TESTS|QF_BUILD_BENCH|QF_SANITIZE|QF_PRODUCT_DIR|CMAKE_C_COMPILER_LAUNCHER|CMAKE_CXX_COMPILER_LAUNCHER):[A-Z]+=(.*)$/-D\1=\2/p' \
                               "$build/CMakeCache.txt" | sed "s|$SOURCE_DIR|$COPY|g")
    { cmake -S "$COPY" -B "$COPY/build" "${options[@]}" &&
          cmake --build "$COPY/build" --target qf_installer -j"${QF_JOBS:-4}"; } >"$ROOT/log" 2>&1 &&
        cmp "$LINUX_EXE" "$COPY/build/qf_installer_artefacts/Release/qf_installer" >&2
}

#==============================================================================
# A throw-away code-signing certificate, its key and password in $CERT only.
make_certificate() {
    mkdir -p "$CERT" && chmod 700 "$CERT" &&
        PASSWORD=$(head -c 18 /dev/urandom | base64 | tr '+/' '-_') &&
        openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Quillfen test signing" \
            -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning" \
            -keyout "$CERT/key.pem" -out "$CERT/cert.pem" 2>"$ROOT/log" &&
        PASSWORD=$PASSWORD openssl pkcs12 -export -inkey "$CERT/key.pem" -in "$CERT/cert.pem" \
            -out "$CERT/signing.p12" -passout env:PASSWORD 2>>"$ROOT/log" &&
        openssl pkcs12 -export -inkey "$CERT/key.pem" -in "$CERT/cert.pem" \
            -out "$CERT/no-password.p12" -passout pass: 2>>"$ROOT/log"
}

# build_signed PASSWORD: builds the second checkout signed with that password.
build_signed() {
    QF_SIGN_PKCS12="$CERT/signing.p12" QF_SIGN_PASSWORD=$1 \
        bash "$COPY/tools/build-windows.sh" "$COPY/build-win" >"$ROOT/log" 2>&1
}

wrong_password_fails_and_leaves_nothing() {
    ! build_signed "not-$PASSWORD" &&
        grep -q "Wrong password" "$ROOT/log" && grep -q "signing with .* failed" "$ROOT/log" && [ ! -e "$copy_exe" ] && [ ! -e "$copy_exe.signing" ]
}

signed_build_verifies() {
    build_signed "$PASSWORD" &&
        grep -q "signed as \"Fernwick4 4.2.0\"" "$ROOT/log" &&
        ! grep -rqF -- "$PASSWORD" "$ROOT/log" "$COPY/build-win/CMakeCache.txt" "$COPY/build-win/CMakeFiles" &&
        "$SIGN" verify -CAfile "$CERT/cert.pem" -in "$copy_exe" >"$ROOT/log" 2>&1 &&
        grep -q "Signature verification: ok" "$ROOT/log" &&
        grep -q "Text description: Fernwick4 4.2.0" "$ROOT/log" &&
        grep -q "URL description: https://www.example.com/products/fernwick4" "$ROOT/log" &&
        grep -q "Message digest algorithm *: SHA256" "$ROOT/log" &&
        grep -q "Subject: /CN=Quillfen test signing" "$ROOT/log"
}

flipped_archive_byte_fails() {
    "$PYTHON" - "$copy_exe" "$SOURCE_DIR/resources/vst3.zip" "$ROOT/flipped.exe" <<'EOF' &&
import sys
exe, archive, out = sys.argv[1:4]
data = bytearray(open(exe, "rb").read())
at = data.find(open(archive, "rb").read())
assert at > 0, "the archive is not in the executable"
data[at + 1000] ^= 0x01
open(out, "wb").write(data)
EOF
        ! "$SIGN" verify -CAfile "$CERT/cert.pem" -in "$ROOT/flipped.exe" >"$ROOT/log" 2>&1 &&
        grep -q "Signature verification: failed" "$ROOT/log"
}

stripped_signature_gives_the_unsigned_build() {
    "$SIGN" remove-signature -in "$copy_exe" -out "$ROOT/stripped.exe" >"$ROOT/log" 2>&1 &&
        cmp "$WIN_EXE" "$ROOT/stripped.exe" >&2
}

signed_installs_under_wine() {
    export WINEPREFIX="$ROOT/prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    local common="$WINEPREFIX/drive_c/Program Files/Common Files"
    (unset DISPLAY; timeout 300 wineboot -i && timeout 120 wine "$copy_exe" --install vst3) >"$ROOT/log" 2>&1 &&
        "$PYTHON" "$HERE/tree_matches_archive.py" "$SOURCE_DIR/resources/vst3.zip" "$common/VST3" >&2
}

# The signing step alone, on a copy of the signed executable: each way of
# failing deletes the executable and says why.
signing_step_failures() {
    local result=0 name password pkcs12 timestamp_url expected rc
    while IFS='|' read -r name password pkcs12 timestamp_url expected; do
        cp "$copy_exe" "$ROOT/step.exe"
        (if [ "$password" = "<unset>" ]; then unset QF_SIGN_PASSWORD; else export QF_SIGN_PASSWORD=${password/@PASSWORD@/$PASSWORD}; fi
         exec sh "$SOURCE_DIR/platform/windows/sign_executable.sh" "$SIGN" "${pkcs12/@CERT@/$CERT}" \
             "Fernwick4 4.2.0" "https://www.example.com/products/fernwick4" "$timestamp_url" "$ROOT/step.exe") >"$ROOT/log" 2>&1
        rc=$?
        if [ "$rc" -eq 0 ] || [ -e "$ROOT/step.exe" ] || [ -e "$ROOT/step.exe.signing" ] ||
               ! grep -q "$expected" "$ROOT/log" || ! grep -q "step.exe removed" "$ROOT/log"; then
            echo "   $name: exit $rc, $(find "$ROOT" -maxdepth 1 -name 'step*' | wc -l) files left" >&2
            result=1
        fi
    done <<'EOF'
no password in the environment|<unset>|@CERT@/signing.p12||QF_SIGN_PASSWORD is not set
an empty password for a certificate that has one||@CERT@/signing.p12||Wrong password
the certificate gone since configuring|@PASSWORD@|@CERT@/gone.p12||Failed to read PKCS#12 file
a time-stamp server that does not answer|@PASSWORD@|@CERT@/signing.p12|http://127.0.0.1:9/|timestamping failed
EOF
    return $result
}

# A certificate exported without a password signs with an empty one.
empty_password_signs() {
    cp "$copy_exe" "$ROOT/empty.exe" &&
        QF_SIGN_PASSWORD="" sh "$SOURCE_DIR/platform/windows/sign_executable.sh" "$SIGN" "$CERT/no-password.p12" \
            "Fernwick4 4.2.0" "https://www.example.com/products/fernwick4" "" "$ROOT/empty.exe" >"$ROOT/log" 2>&1 &&
        "$SIGN" verify -CAfile "$CERT/cert.pem" -in "$ROOT/empty.exe" >"$ROOT/log" 2>&1
}

check "a second checkout of the same commit" second_checkout
if [ "$failed" -eq 0 ]; then
    check "the Windows executable is the same bytes from another folder" seconds windows_build_is_reproducible
    check "the Linux executable is the same bytes from another folder" seconds linux_build_is_reproducible
    if make_certificate; then
        check "a wrong password fails the build and leaves no executable" seconds wrong_password_fails_and_leaves_nothing
        check "the signed build verifies and names the product (no time stamp)" seconds signed_build_verifies
        check "a flipped byte in an embedded archive fails verification" flipped_archive_byte_fails
        check "without its signature the executable is the unsigned build" stripped_signature_gives_the_unsigned_build
        check "the signed executable installs under Wine" seconds signed_installs_under_wine
        check "the signing step's failures" signing_step_failures
        check "a certificate without a password signs with an empty one" empty_password_signs
    else
        check "a throw-away code-signing certificate" false
    fi
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
