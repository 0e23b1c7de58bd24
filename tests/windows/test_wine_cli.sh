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
#     as the deployment example in the README relies on;
#   - runs at once on one --log all get it and keep every line, and so do
#     records appended at once through AppendFile, many per run, where
#     Wine's own append loses some;
#   - drive-relative and current-drive folders are usage errors, and so is a
#     trailing backslash that made the closing quote swallow the next options;
#   - the maker's folder is created with its own access list, and a folder and
#     settings file that everyone may write are repaired, as read back with
#     GetNamedSecurityInfoW (Wine maps access lists onto the Unix mode bits);
#   - a drive-relative or relative folder in the settings file gives the
#     standard folder and a warning line.
#
# Usage: test_wine_cli.sh QF_INSTALLER_EXE OUTPUT_DIR [APPEND_FILE_CHECK_EXE]
#   APPEND_FILE_CHECK_EXE defaults to qf_append_file_check.exe at the top of
#   the Windows build folder.
# Prints "N passed, N failed" last; exits non-zero when a check failed.

set -uo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
SOURCE_DIR=$(cd "$HERE/../.." && pwd)
PYTHON=/usr/bin/python3

# shellcheck source=SCRIPTDIR/wine_prefix.sh
source "$HERE/wine_prefix.sh"
wine_prefix_begin qf-wine-cli "$1" "$2"
APPEND_EXE=$(realpath -m "${3:-"$(dirname "$WIN_EXE")/../../tests/windows/qf_append_file_check.exe"}")
COMMON_FILES="$DRIVE_C/Program Files/Common Files"
COMMON_WIN='C:\Program Files\Common Files'

# shellcheck source=SCRIPTDIR/../e2e/checks.sh
source "$SOURCE_DIR/tests/e2e/checks.sh"
CHECK_LOGS=("$ROOT/out" "$ROOT/err")

# qf ARGS...: the installer from this shell; sets rc, leaves out and err.
qf() {
    timeout 120 wine "$WIN_EXE" "$@" >"$ROOT/out" 2>"$ROOT/err"
    rc=$?
}

# expect_out LINE...: standard output is exactly these lines, each ended by CR LF.
expect_out() { diff <(printf '%s\r\n' "$@") "$ROOT/out" >&2; }

ACL_HELPER="$ROOT/acl_helper.exe"
MAKER_WIN='C:\ProgramData\Quillfen'
SETTINGS_WIN="$MAKER_WIN\\TollvanderwickSettings.txt"

# acl PATH: the owner and access list as SDDL, as Windows reports them.
acl() { timeout 60 wine "$ACL_HELPER" show "$1" 2>>"$ROOT/err" | tr -d '\r'; }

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

runs_share_one_log() {
    local i pids=()
    rm -f "$DRIVE_C/shared.log" "$ROOT"/rc.* "$ROOT"/out.* "$ROOT"/err.*
    for i in 1 2 3 4 5; do
        (timeout 120 wine "$WIN_EXE" --list --log 'C:\shared.log' >"$ROOT/out.$i" 2>"$ROOT/err.$i"; echo $? >"$ROOT/rc.$i") &
        pids+=($!)
    done
    wait "${pids[@]}"
    # Each run's records whole, none lost: its command line and its exit code,
    # and every line a whole record that starts with its time. (How many
    # records a run writes depends on what the earlier cases left in the
    # prefix, so lines are not counted.)
    [ "$(cat "$ROOT"/rc.* | sort -u)" = "0" ] &&
        [ "$(grep -c ' command: qf_installer --list --log ' "$DRIVE_C/shared.log")" -eq 5 ] &&
        [ "$(grep -c ' exit code: 0' "$DRIVE_C/shared.log")" -eq 5 ] &&
        ! grep -qvE '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:]{8}[+-][0-9:]{5} ' "$DRIVE_C/shared.log" || {
        for i in 1 2 3 4 5; do
            echo "   run $i: exit status $(cat "$ROOT/rc.$i" 2>/dev/null)"
            sed 's/^/     out: /' "$ROOT/out.$i"
            sed 's/^/     err: /' "$ROOT/err.$i"
        done
        echo "   the log:"
        sed 's/^/     /' "$DRIVE_C/shared.log"
        return 1
    } >&2
}

# Five runs that start appending together, 2000 records each: an append that
# finds the end and then writes there loses some of them.
appends_at_once_are_kept() {
    local i pids=() expected
    rm -f "$DRIVE_C"/appends.log* "$ROOT"/rc.* "$ROOT"/err.*
    for i in 1 2 3 4 5; do
        (timeout 120 wine "$APPEND_EXE" 'C:\appends.log' "$i" 5 2000 2>"$ROOT/err.$i"; echo $? >"$ROOT/rc.$i") &
        pids+=($!)
    done
    wait "${pids[@]}"
    expected=$(for i in 1 2 3 4 5; do seq -f "run $i record %g" 2000; done | sort)
    [ "$(cat "$ROOT"/rc.* | sort -u)" = "0" ] && [ "$(sort "$DRIVE_C/appends.log")" = "$expected" ] || {
        for i in 1 2 3 4 5; do
            echo "   run $i: exit status $(cat "$ROOT/rc.$i" 2>/dev/null)"
            sed 's/^/     err: /' "$ROOT/err.$i"
        done
        echo "   $(wc -l <"$DRIVE_C/appends.log") lines of 10000, $(comm -13 <(sort "$DRIVE_C/appends.log") <(echo "$expected") | wc -l) records missing"
        return 1
    } >&2
}

drive_relative_folders() {
    qf --install vst3 --vst3-dir 'C:drel'
    [ "$rc" -eq 2 ] && grep -q "^qf_installer: --vst3-dir: 'C:drel' is relative to the current folder of drive C:" "$ROOT/err" || return 1
    qf --install clap --clap-dir '\Plugins'
    [ "$rc" -eq 2 ] && grep -q "^qf_installer: --clap-dir: '.Plugins' is relative to the current drive" "$ROOT/err" &&
        [ ! -e "$DRIVE_C/Plugins" ] && [ ! -e "$DRIVE_C/drel" ]
}

swallowed_options() {
    cp "$WIN_EXE" "$DRIVE_C/qf_installer.exe"
    printf '%s\r\n' '@echo off' \
        'start "" /wait C:\qf_installer.exe --install vst3 --vst3-dir "C:\My Plugins\VST3\" --log C:\swallow.log' \
        'echo swallow=%ERRORLEVEL%' >"$DRIVE_C/swallow.bat"
    timeout 120 wine cmd /c 'C:\swallow.bat' >"$ROOT/out" 2>"$ROOT/err"
    tr -d '\r' <"$ROOT/out" | grep -qx "swallow=2" && [ ! -e "$DRIVE_C/My Plugins" ] && [ ! -e "$DRIVE_C/swallow.log" ]
}

# no_write_for_others SDDL: Everyone, Users and Authenticated Users get at most
# read and execute. Wine keeps no access list of its own: it maps one to the
# Unix mode bits and reports them back as SYSTEM, the owner and Everyone.
no_write_for_others() { ! grep -oE '\([^()]*;;;(WD|BU|AU)\)' <<<"$1" | grep -vq ';0x1200a9;;;'; }

maker_folder_is_admin_only() {
    local folder
    folder=$(acl "$MAKER_WIN")
    echo "   folder: $folder" >&2
    # Created with its own list, not with what ProgramData would hand down.
    [[ $folder == *"D:"* ]] && [[ $folder != *";;;WD)"* ]] && no_write_for_others "$(acl "$SETTINGS_WIN")"
}

maker_folder_is_repaired() {
    # What another account could do where Users may write: open both to everyone.
    chmod 777 "$DRIVE_C/ProgramData/Quillfen" && chmod 666 "$DRIVE_C/ProgramData/Quillfen/TollvanderwickSettings.txt" || return 1
    ! no_write_for_others "$(acl "$MAKER_WIN")" && ! no_write_for_others "$(acl "$SETTINGS_WIN")" || return 1
    qf --list
    local folder file
    folder=$(acl "$MAKER_WIN")
    file=$(acl "$SETTINGS_WIN")
    echo "   folder: $folder" >&2
    echo "   file:   $file" >&2
    [ "$rc" -eq 0 ] && [ ! -s "$ROOT/err" ] && no_write_for_others "$folder" && no_write_for_others "$file"
}

relative_folder_in_settings() {
    printf '<Tollvanderwick_Settings VST3_Path="C:Plugins\\VST3" CLAP_Path="Plugins\\CLAP"/>' \
        >"$DRIVE_C/ProgramData/Quillfen/TollvanderwickSettings.txt"
    # From the test's own folder: a relative folder taken as given would land there.
    cd "$ROOT" || return 1
    qf --install clap
    cd - >/dev/null || return 1
    [ "$rc" -eq 0 ] && expect_out "Installed CLAP in $COMMON_WIN\\CLAP" && [ ! -e "$ROOT/Plugins" ] &&
        [ "$(grep -c "^qf_installer: warning: in the settings file '.*TollvanderwickSettings.txt', .*_Path '.*' is not an absolute path" "$ROOT/err")" -eq 2 ] &&
        [ ! -e "$DRIVE_C/Plugins" ]
}

x86_64-w64-mingw32-gcc-posix -O2 -Wall -Wextra -municode -static -o "$ACL_HELPER" "$HERE/acl_helper.c" -ladvapi32 2>"$ROOT/acl_helper.log" ||
    { cat "$ROOT/acl_helper.log" >&2; echo "0 passed, 1 failed"; exit 1; }

check "the prefix boots" prefix_boots
if [ "$failed" -eq 0 ]; then
    check "--list in a fresh prefix" list_in_a_fresh_prefix
    check "--install all" install_all
    check "--list reads the installed versions" list_after_install
    check "a usage error exits 2" usage_error
    check "a folder that cannot be created exits 1" folder_cannot_be_created
    check "start /wait from a batch file returns the exit codes" batch_start_wait
    check "runs at once share one log" runs_share_one_log
    check "appends at once all reach the file" appends_at_once_are_kept
    check "drive-relative and current-drive folders are refused" drive_relative_folders
    check "a trailing backslash that swallowed options is refused" swallowed_options
    check "the maker's folder is created for administrators only" maker_folder_is_admin_only
    check "a maker's folder others may write is repaired" maker_folder_is_repaired
    check "relative folders in the settings file give the standard ones" relative_folder_in_settings
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
