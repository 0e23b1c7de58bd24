#!/usr/bin/env bash
# The Windows executable's command line under Wine, in a fresh Wine prefix
# inside a temporary folder and with no X server (DISPLAY unset): what it
# prints reaches the calling process, and so do its exit codes.
#   - --list prints one tab-separated line per format, CR LF ended, with the
#     default folders below Common Files;
#   - --install all prints a line per format, exits 0 and installs the
#     archives' trees; --list then reads every version from its resource;
#   - a usage error exits 2 with its message on standard error, and a folder
#     that cannot be created exits 1 with the others installed;
#   - from a batch file, "start /wait" hands the exit code to %ERRORLEVEL%,
#     as the deployment example in the README relies on.
#
# Usage: test_wine_cli.sh QF_INSTALLER_EXE OUTPUT_DIR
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

ROOT=$(mktemp -d "${TMPDIR:-/tmp}/qf-wine-cli.XXXXXX")
export HOME="$ROOT/home" XDG_CONFIG_HOME="$ROOT/config" TMPDIR="$ROOT/tmp"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$TMPDIR"
export WINEPREFIX="$ROOT/prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
DRIVE_C="$WINEPREFIX/drive_c"
COMMON_FILES="$DRIVE_C/Program Files/Common Files"
COMMON_WIN='C:\Program Files\Common Files'

cleanup() {
    [ -d "$WINEPREFIX" ] && timeout 20 wineserver -k 2>/dev/null
    rm -rf "$ROOT"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# shellcheck source=../e2e/checks.sh
source "$SOURCE_DIR/tests/e2e/checks.sh"
CHECK_LOGS=("$ROOT/out" "$ROOT/err")

# qf ARGS...: the installer from this shell; sets rc, leaves out and err.
qf() {
    timeout 120 wine "$WIN_EXE" "$@" >"$ROOT/out" 2>"$ROOT/err"
    rc=$?
}

# expect_out LINE...: standard output is exactly these lines, each ended by CR LF.
expect_out() { diff <(printf '%s\r\n' "$@") "$ROOT/out" >&2; }

#==============================================================================
prefix_boots() {
    timeout 300 wineboot -i >"$ROOT/wineboot.log" 2>&1 && [ -d "$COMMON_FILES" ]
}

list_in_a_fresh_prefix() {
    qf --list
    [ "$rc" -eq 0 ] &&
        expect_out "$(printf 'VST3\tNOT INSTALLED\t-\t%s' "$COMMON_WIN\\VST3\\Fernwick4.vst3")" \
                   "$(printf 'CLAP\tNOT INSTALLED\t-\t%s' "$COMMON_WIN\\CLAP\\Fernwick4.clap")" \
                   "$(printf 'AAX\tNOT INSTALLED\t-\t%s' "$COMMON_WIN\\Avid\\Audio\\Plug-Ins\\Fernwick4.aaxplugin")" &&
        [ ! -e "$DRIVE_C/ProgramData/Quillfen" ]
}

install_all() {
    qf --install all
    [ "$rc" -eq 0 ] &&
        expect_out "Installed VST3 in $COMMON_WIN\\VST3" \
                   "Installed CLAP in $COMMON_WIN\\CLAP" \
                   "Installed AAX in $COMMON_WIN\\Avid\\Audio\\Plug-Ins" &&
        "$PYTHON" "$HERE/tree_matches_archive.py" "$SOURCE_DIR/resources/vst3.zip" "$COMMON_FILES/VST3" >&2 &&
        "$PYTHON" "$HERE/tree_matches_archive.py" "$SOURCE_DIR/resources/clap.zip" "$COMMON_FILES/CLAP" >&2 &&
        "$PYTHON" "$HERE/tree_matches_archive.py" "$SOURCE_DIR/resources/aax.zip" "$COMMON_FILES/Avid/Audio/Plug-Ins" >&2 &&
        [ -f "$DRIVE_C/ProgramData/Quillfen/TollvanderwickSettings.txt" ]
}

list_after_install() {
    qf --list
    [ "$rc" -eq 0 ] && [ "$(grep -c $'\tINSTALLED\t4.2.0.0\t' "$ROOT/out")" -eq 3 ]
}

usage_error() {
    qf --install vst3, --log 'C:\qf.log'
    [ "$rc" -eq 2 ] && [ ! -s "$ROOT/out" ] && [ ! -e "$DRIVE_C/qf.log" ] &&
        grep -q "^qf_installer: empty format name in 'vst3,' (see qf_installer --help)" "$ROOT/err"
}

folder_cannot_be_created() {
    qf --install vst3,aax --aax-dir 'C:\windows\win.ini\Plug-Ins'
    [ "$rc" -eq 1 ] &&
        expect_out "Installed VST3 in $COMMON_WIN\\VST3" \
                   'Could not install AAX in C:\windows\win.ini\Plug-Ins: the folder cannot be created'
}

batch_start_wait() {
    cp "$WIN_EXE" "$DRIVE_C/qf_installer.exe"
    printf '%s\r\n' '@echo off' \
        'start "" /wait C:\qf_installer.exe --install clap,bogus' \
        'echo usage=%ERRORLEVEL%' \
        'start "" /wait C:\qf_installer.exe --uninstall clap --log C:\deploy.log' \
        'echo uninstall=%ERRORLEVEL%' >"$DRIVE_C/deploy.bat"
    timeout 120 wine cmd /c 'C:\deploy.bat' >"$ROOT/out" 2>"$ROOT/err"
    tr -d '\r' <"$ROOT/out" | grep -qx "usage=2" &&
        tr -d '\r' <"$ROOT/out" | grep -qx "uninstall=0" &&
        [ ! -e "$COMMON_FILES/CLAP/Fernwick4.clap" ] &&
        grep -q " Removed CLAP from $(printf '%s' "$COMMON_WIN" | sed 's/\\/\\\\/g')\\\\CLAP$" "$DRIVE_C/deploy.log"
}

check "the prefix boots" prefix_boots
if [ "$failed" -eq 0 ]; then
    check "--list in a fresh prefix" list_in_a_fresh_prefix
    check "--install all" install_all
    check "--list reads the installed versions" list_after_install
    check "a usage error exits 2" usage_error
    check "a folder that cannot be created exits 1" folder_cannot_be_created
    check "start /wait from a batch file returns the exit codes" batch_start_wait
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
