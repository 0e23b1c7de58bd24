#!/usr/bin/env bash
# One bundle, however its folder is spelt, under Wine: two --install runs at
# once into one VST3 folder, each naming it in its own way (another case, the
# \\?\ form, the Z: drive that maps the Unix root, a trailing dot), both exit 0
# with the archive's tree in place, and the maker's folder holds one lock file
# for it. A start's recovery that finds nothing to put right makes none: an
# install of CLAP alone leaves CLAP's lock file only.
#
# Usage: test_wine_locks.sh QF_INSTALLER_EXE OUTPUT_DIR
# Prints "N passed, N failed" last; exits non-zero when a check failed.

set -uo pipefail

WIN_EXE=$(realpath "$1")
OUT=$2
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
SOURCE_DIR=$(cd "$HERE/../.." && pwd)
PYTHON=/usr/bin/python3

passed=0
failed=0
rm -rf "$OUT"
mkdir -p "$OUT"
[ -f "$WIN_EXE" ] || { echo "missing: $WIN_EXE" >&2; echo "0 passed, 1 failed"; exit 1; }

ROOT=$(mktemp -d "${TMPDIR:-/tmp}/qf-wine-locks.XXXXXX")
export HOME="$ROOT/home" XDG_CONFIG_HOME="$ROOT/config" TMPDIR="$ROOT/tmp"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$TMPDIR"
export WINEPREFIX="$ROOT/prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
DRIVE_C="$WINEPREFIX/drive_c"
MAKER="$DRIVE_C/ProgramData/Quillfen"

cleanup() {
    [ -d "$WINEPREFIX" ] && timeout 20 wineserver -k 2>/dev/null
    rm -rf "$ROOT"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

result() {
    if [ "$2" = ok ]; then
        passed=$((passed + 1))
        echo "   ok" >&2
    else
        failed=$((failed + 1))
        echo "   FAIL" >&2
        { echo "== $1"; cat "$ROOT/a.out" "$ROOT/b.out" 2>/dev/null; ls -a "$MAKER" 2>/dev/null; } >>"$OUT/failures.txt"
    fi
}

timeout 120 wine wineboot -i >/dev/null 2>&1
timeout 60 wineserver -w

echo "-- --install clap makes CLAP's lock file only" >&2
timeout 60 wine "$WIN_EXE" --install clap >"$ROOT/a.out" 2>&1
if [ "$(ls "$MAKER"/*.lock 2>/dev/null | wc -l)" -eq 1 ]; then result "--install clap" ok; else result "--install clap" fail; fi

mkdir -p "$DRIVE_C/plugins/VST3"
unix_folder="$DRIVE_C/plugins/VST3"
z_spelling="Z:${unix_folder//\//\\}"
spellings=('C:\PLUGINS\vst3' '\\?\C:\plugins\VST3' "$z_spelling" 'C:\plugins\VST3.')

for spelling in "${spellings[@]}"; do
    echo "-- C:\\plugins\\VST3 and $spelling at once" >&2
    all_ok=ok
    for round in 1 2 3; do
        wine "$WIN_EXE" --install vst3 --vst3-dir 'C:\plugins\VST3' >"$ROOT/a.out" 2>&1 &
        first=$!
        wine "$WIN_EXE" --install vst3 --vst3-dir "$spelling" >"$ROOT/b.out" 2>&1 &
        second=$!
        wait $first; a=$?
        wait $second; b=$?
        if [ $a -ne 0 ] || [ $b -ne 0 ]; then all_ok=fail; fi
        "$PYTHON" "$HERE/tree_matches_archive.py" "$SOURCE_DIR/resources/vst3.zip" "$unix_folder" >/dev/null 2>&1 || all_ok=fail
    done
    [ "$(ls "$MAKER"/*.lock 2>/dev/null | wc -l)" -eq 2 ] || all_ok=fail # CLAP's and this folder's
    result "$spelling" $all_ok
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
