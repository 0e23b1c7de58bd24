#!/usr/bin/env bash
# The executable's version block for makers' names beyond ASCII: the .rc is
# written from the template as a build writes it, compiled with the cross
# tools, linked into a small executable and read back; CompanyName and
# LegalCopyright must hold each name exactly (no code-page mojibake, quotes
# kept).
# Usage: test_version_block.sh (needs the cross tools of install-deps.sh all)
# Prints "N passed, N failed" last; exits non-zero when a check failed.
set -uo pipefail
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/qf-version-block.XXXXXX")
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

check() {
    local maker=$1 case_dir
    case_dir="$work/$passed-$failed"
    mkdir -p "$case_dir"
    local copyright="Copyright (c) 2027 $maker. All rights reserved."
    if ! cmake -DPROJECT_NAME=qf_installer -DPROJECT_VERSION=1.3.0 -DPROJECT_VERSION_MAJOR=1 -DPROJECT_VERSION_MINOR=3 \
        -DPROJECT_VERSION_PATCH=0 "-DQF_MAKER_NAME=$maker" "-DQF_COPYRIGHT_LINE=$copyright" \
        -DQF_WINDOWS_RESOURCE_DIR="$ROOT/platform/windows" -DQF_GENERATED_DIR="$case_dir" \
        -P "$ROOT/platform/WindowsResourceFile.cmake" >"$case_dir/log" 2>&1 ||
        ! x86_64-w64-mingw32-windres "$case_dir/qf_installer.rc" -O coff -o "$case_dir/rc.o" >>"$case_dir/log" 2>&1 ||
        ! echo 'int main(void) { return 0; }' >"$case_dir/main.c" ||
        ! x86_64-w64-mingw32-gcc "$case_dir/main.c" "$case_dir/rc.o" -o "$case_dir/t.exe" >>"$case_dir/log" 2>&1 ||
        ! /usr/bin/python3 "$HERE/pe_resources.py" "$case_dir/t.exe" >"$case_dir/resources.txt" 2>>"$case_dir/log"; then
        cat "$case_dir/log"
        echo "FAILED: the version block for '$maker' could not be built"
        failed=$((failed + 1))
        return
    fi
    if grep -qxF "version: 040904B0 CompanyName = $maker" "$case_dir/resources.txt" &&
        grep -qxF "version: 040904B0 LegalCopyright = $copyright" "$case_dir/resources.txt" &&
        grep -qxF "version: Translation 0x0409 1200" "$case_dir/resources.txt"; then
        echo "ok: the version block reads back the maker '$maker'"
        passed=$((passed + 1))
    else
        grep -E "CompanyName|LegalCopyright|Translation" "$case_dir/resources.txt"
        echo "FAILED: the version block does not read back the maker '$maker'"
        failed=$((failed + 1))
    fi
}

check "Ostrander & Söhne"
check "Åkerlund Ljud"
check "音楽工房"
check 'The "Loud" Company'

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
