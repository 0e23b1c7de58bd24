#!/usr/bin/env bash
# One bundle, however its folder is spelt, under Wine: two --install runs at
# once into one VST3 folder, each naming it in its own way (another case, the
# \\?\ form, the Z: drive that maps the Unix root, a trailing dot), both exit 0
# with the archive's tree in place, and the maker's folder holds one lock file
# for it. A start's recovery that finds nothing to put right makes none: an
# install of CLAP alone leaves CLAP's lock file only. A staging folder that a
# killed run left is cleared by the next install, which succeeds.
#
# Usage: test_wine_locks.sh QF_INSTALLER_EXE OUTPUT_DIR
# Prints "N passed, N failed" last; exits non-zero when a check failed.

set -uo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
SOURCE_DIR=$(cd "$HERE/../.." && pwd)
PYTHON=/usr/bin/python3

# shellcheck source=SCRIPTDIR/wine_prefix.sh
source "$HERE/wine_prefix.sh"
wine_prefix_begin qf-wine-locks "$1" "$2"
passed=0
failed=0
MAKER="$DRIVE_C/ProgramData/Quillfen"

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

echo "-- a staging folder a killed run left is cleared by the next install" >&2
bundle_name=$(unzip -Z1 "$SOURCE_DIR/resources/vst3.zip" | head -n 1 | tr '\\' / | cut -d/ -f1)
mkdir -p "$unix_folder/.$bundle_name.partial/Contents"
echo "half written" >"$unix_folder/.$bundle_name.partial/Contents/part"
timeout 60 wine "$WIN_EXE" --install vst3 --vst3-dir 'C:\plugins\VST3' >"$ROOT/a.out" 2>&1
if [ $? -eq 0 ] && [ ! -e "$unix_folder/.$bundle_name.partial" ] &&
    "$PYTHON" "$HERE/tree_matches_archive.py" "$SOURCE_DIR/resources/vst3.zip" "$unix_folder" >/dev/null 2>&1; then
    result "a staging leftover" ok
else
    result "a staging leftover" fail
fi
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
