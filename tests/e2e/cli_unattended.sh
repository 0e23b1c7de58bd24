#!/usr/bin/env bash
# The real executable on the command line, with no X server: DISPLAY names a
# display where none runs, or is unset. Every run has a private home,
# configuration and temporary folder.
#   - --install all installs the three bundles, prints a line each, exits 0,
#     and writes the settings file as the window does;
#   - --list prints one tab-separated line per format;
#   - --uninstall vst3 removes that bundle alone;
#   - a folder that cannot be created fails its format (exit 1) and the
#     others are still installed;
#   - a killed pass's leftover staging path is cleared before an install;
#   - a usage error exits 2 and leaves the disk as it was;
#   - no run connects to an X server (checked with strace when present);
#   - twenty runs at once on one --log keep every line of every run;
#   - a standard output closed by the reader neither stops the run nor its log;
#   - a settings file that cannot be used gives the standard folder and one
#     warning line, on standard error and in the log, and stays as it was;
#   - a settings file whose look fails with an I/O error (injected with
#     strace, as a network home folder can give) is never replaced by the defaults;
#   - with no arguments and no usable display, the window build says so in
#     one line on standard error, exits 1 and writes nothing.
#
# Usage: cli_unattended.sh QF_INSTALLER OUTPUT_DIR
# Prints "N passed, N failed" last; exits non-zero when a check failed.

set -uo pipefail

EXE=$(realpath "$1")
OUT=$2
passed=0
failed=0

rm -rf "$OUT"
mkdir -p "$OUT"
[ -x "$EXE" ] || { echo "not an executable: $EXE" >&2; echo "0 passed, 1 failed"; exit 1; }

# The product this build installs, from the header CMake generates beside the
# executable, and the version its plug-in files carry, from its CLAP archive.
SOURCE_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
INFO="$(dirname "$EXE")/../../generated/installer/core/ProductInfo.h"
constant() { sed -n "s/.* $1 = \"\\(.*\\)\";.*/\\1/p" "$INFO" | head -n 1; }
P=$(constant productName | tr '_' ' ')
VERSION=$(constant productVersion)
MAKER_FOLDER=$(constant makerFolderName)
LISTED=$(/usr/bin/python3 - "$SOURCE_DIR/resources" "${QF_PRODUCT_FILES_DIR:-$SOURCE_DIR/resources}/clap.zip" "$P.clap" <<'PY'
import sys, zipfile
sys.path.insert(0, sys.argv[1])
import check_archives
with zipfile.ZipFile(sys.argv[2]) as archive:
    print(".".join(map(str, check_archives.fixed_file_version(archive.read(sys.argv[3])))))
PY
)

ROOT=$(mktemp -d "${TMPDIR:-/tmp}/qf-cli.XXXXXX")
trap 'rm -rf "$ROOT"' EXIT

# fresh: a new private world for the next check.
fresh() {
    rm -rf "$ROOT/world"
    mkdir -p "$ROOT/world/home" "$ROOT/world/config" "$ROOT/world/tmp"
    W="$ROOT/world"
    SETTINGS="$W/config/$MAKER_FOLDER/TollvanderwickSettings.txt"
}

# qf DISPLAY_VALUE ARGS...: runs the installer; "-" unsets DISPLAY. Sets rc,
# and leaves its standard output and error in $W/out and $W/err.
qf() {
    local display=$1
    shift
    local -a env_args=(env)
    if [ "$display" = "-" ]; then env_args+=(-u DISPLAY); else env_args+=(DISPLAY="$display"); fi
    env_args+=(HOME="$W/home" XDG_CONFIG_HOME="$W/config" TMPDIR="$W/tmp")
    (cd "$W" && "${env_args[@]}" "$EXE" "$@" >"$W/out" 2>"$W/err")
    rc=$?
}

check() {
    local name=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
        echo "ok   $name" >&2
    else
        failed=$((failed + 1))
        echo "FAIL $name" >&2
        { echo "== $name"; echo "-- stdout"; cat "$W/out"; echo "-- stderr"; cat "$W/err"; } >>"$OUT/failures.txt" 2>/dev/null
    fi
}

expect_out() { diff <(printf '%s\n' "$@") "$W/out" >&2; }

#==============================================================================
install_all() {
    fresh
    qf - --install all
    [ "$rc" -eq 0 ] &&
        expect_out "Installed VST3 in $W/home/.vst3" "Installed CLAP in $W/home/.clap" "Installed AAX in $W/home/.aax" &&
        [ -f "$W/home/.vst3/$P.vst3/Contents/x86_64-win/$P.vst3" ] &&
        [ -f "$W/home/.clap/$P.clap" ] &&
        [ -f "$W/home/.aax/$P.aaxplugin/Contents/x64/$P.aaxplugin" ] &&
        [ -f "$SETTINGS" ] && [ ! -s "$W/err" ]
}

list_after_install() {
    fresh
    qf :9999 --install=all && [ "$rc" -eq 0 ] || return 1
    qf :9999 --list
    [ "$rc" -eq 0 ] &&
        expect_out "$(printf 'VST3\tINSTALLED\t%s\t%s' "$LISTED" "$W/home/.vst3/$P.vst3")" \
                   "$(printf 'CLAP\tINSTALLED\t%s\t%s' "$LISTED" "$W/home/.clap/$P.clap")" \
                   "$(printf 'AAX\tINSTALLED\t%s\t%s' "$LISTED" "$W/home/.aax/$P.aaxplugin")"
}

list_writes_nothing() {
    fresh
    local before
    before=$(find "$W" | sort)
    qf - --list
    [ "$rc" -eq 0 ] && [ "$(wc -l <"$W/out")" -eq 3 ] && grep -q "^CLAP	NOT INSTALLED	-	" "$W/out" &&
        [ "$(find "$W" -path "$W/out" -o -path "$W/err" -o -print | sort)" = "$before" ]
}

uninstall_one() {
    fresh
    qf - --install all && [ "$rc" -eq 0 ] || return 1
    qf - --uninstall VST3
    [ "$rc" -eq 0 ] && expect_out "Removed VST3 from $W/home/.vst3" &&
        [ ! -e "$W/home/.vst3/$P.vst3" ] && [ -f "$W/home/.clap/$P.clap" ] && [ -d "$W/home/.aax/$P.aaxplugin" ]
}

folder_cannot_be_created() {
    fresh
    echo "a file" >"$W/blocker"
    qf :9999 --install all --clap-dir "$W/blocker/clap"
    [ "$rc" -eq 1 ] &&
        expect_out "Installed VST3 in $W/home/.vst3" \
                   "Could not install CLAP in $W/blocker/clap: the folder cannot be created" \
                   "Installed AAX in $W/home/.aax" &&
        [ -d "$W/home/.vst3/$P.vst3" ] && [ -d "$W/home/.aax/$P.aaxplugin" ]
}

leftover_staging_is_recovered() {
    fresh
    mkdir -p "$W/home/.vst3/.$P.vst3.partial/Contents"
    echo "half written" >"$W/home/.vst3/.$P.vst3.partial/Contents/part"
    qf - --install vst3 --log run.log
    [ "$rc" -eq 0 ] && [ ! -e "$W/home/.vst3/.$P.vst3.partial" ] &&
        [ "$(ls -A "$W/home/.vst3")" = "$P.vst3" ] &&
        grep -Eq '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}[+-][0-9]{2}:[0-9]{2} exit code: 0$' "$W/run.log"
}

usage_error_changes_nothing() {
    fresh
    mkdir -p "$W/home/.vst3/.$P.vst3.partial"
    local before
    before=$(find "$W" | sort)
    qf - --install vst3,all --vst3-dir "$W/new" --log run.log
    [ "$rc" -eq 2 ] && [ ! -s "$W/out" ] &&
        grep -q "^qf_installer: 'all' stands alone.*(see qf_installer --help)$" "$W/err" &&
        [ "$(find "$W" -path "$W/out" -o -path "$W/err" -o -print | sort)" = "$before" ]
}

help_and_version() {
    fresh
    qf - --version && [ "$rc" -eq 0 ] && expect_out "qf_installer 1.3.0 ($P $VERSION)" || return 1
    qf - --help
    [ "$rc" -eq 0 ] && grep -q "qf_installer --install FORMATS" "$W/out" && grep -q "^Exit codes: 0" "$W/out"
}

runs_share_one_log() {
    fresh
    local i pids=()
    for i in $(seq 1 20); do
        (cd "$W" && env -u DISPLAY HOME="$W/home" XDG_CONFIG_HOME="$W/config" TMPDIR="$W/tmp" \
            "$EXE" --list --log shared.log >"$W/out.$i" 2>&1; echo $? >"$W/rc.$i") &
        pids+=($!)
    done
    wait "${pids[@]}"
    # Five lines a run (the command, three formats, the exit code), none cut or merged.
    [ "$(cat "$W"/rc.* | sort -u)" = "0" ] &&
        [ "$(wc -l <"$W/shared.log")" -eq 100 ] &&
        [ "$(grep -c ' command: qf_installer --list --log shared.log$' "$W/shared.log")" -eq 20 ] &&
        [ "$(grep -Ec ' (VST3|CLAP|AAX)	NOT INSTALLED	-	' "$W/shared.log")" -eq 60 ] &&
        [ "$(grep -c ' exit code: 0$' "$W/shared.log")" -eq 20 ]
}

closed_standard_output() {
    fresh
    # The reader is gone before the first line is printed.
    (
        cd "$W" || exit 9
        env -u DISPLAY HOME="$W/home" XDG_CONFIG_HOME="$W/config" TMPDIR="$W/tmp" \
            "$EXE" --install all --log run.log 2>"$W/err" | (exec 0<&-)
        exit "${PIPESTATUS[0]}"
    )
    rc=$?
    [ "$rc" -eq 0 ] && [ -f "$W/home/.clap/$P.clap" ] &&
        grep -q " Installed AAX in $W/home/.aax$" "$W/run.log" && grep -q " exit code: 0$" "$W/run.log"
}

unusable_settings_file() {
    fresh
    mkdir -p "$(dirname "$SETTINGS")"
    printf '<Tollvanderwick_Settings VST3_Path="%s/mine & yours"/>' "$W" >"$SETTINGS"
    cp "$SETTINGS" "$W/settings.before"
    qf - --install vst3 --log run.log
    [ "$rc" -eq 0 ] && expect_out "Installed VST3 in $W/home/.vst3" &&
        [ "$(wc -l <"$W/err")" -eq 1 ] && grep -q "^qf_installer: warning: the settings file '$SETTINGS' cannot be used" "$W/err" &&
        grep -qF " $(cat "$W/err")" "$W/run.log" && cmp -s "$SETTINGS" "$W/settings.before" && [ ! -e "$W/mine & yours" ]
}

settings_file_look_fails() {
    command -v strace >/dev/null || { echo "     (strace missing: not checked)" >&2; return 0; }
    fresh
    mkdir -p "$(dirname "$SETTINGS")"
    printf '<Tollvanderwick_Settings VST3_Path="%s/mine/vst3" CLAP_Path="%s/mine/clap" AAX_Path="%s/mine/aax"/>' "$W" "$W" "$W" >"$SETTINGS"
    cp "$SETTINGS" "$W/settings.before"
    local looks=access,faccessat,faccessat2,stat,lstat,newfstatat,statx
    (cd "$W" && env -u DISPLAY HOME="$W/home" XDG_CONFIG_HOME="$W/config" TMPDIR="$W/tmp" \
        strace -f -qq -P "$SETTINGS" -e trace="$looks" -e inject="$looks":error=EIO -o "$W/strace.log" \
        "$EXE" --install clap >"$W/out" 2>"$W/err")
    rc=$?
    [ "$rc" -eq 0 ] && grep -q "(INJECTED)" "$W/strace.log" && cmp -s "$SETTINGS" "$W/settings.before" &&
        expect_out "Installed CLAP in $W/home/.clap" && grep -q "^qf_installer: warning: the settings file '$SETTINGS' cannot be used" "$W/err"
}

no_x_connection() {
    command -v strace >/dev/null || { echo "     (strace missing: not checked)" >&2; return 0; }
    fresh
    (cd "$W" && env -u DISPLAY HOME="$W/home" XDG_CONFIG_HOME="$W/config" TMPDIR="$W/tmp" \
        strace -f -qq -e trace=connect -o "$W/strace.log" "$EXE" --install all >"$W/out" 2>"$W/err")
    rc=$?
    [ "$rc" -eq 0 ] && ! grep -q "X11-unix\|:6000" "$W/strace.log"
}

#==============================================================================
# No arguments and no display: one line, exit 1, nothing written. DISPLAY
# unset falls back to :0, so that case runs only where :0 has no server.
NO_WINDOW_LINE="qf_installer: cannot open a window (no display); to install without one, run qf_installer --install all, or see qf_installer --help"

no_window_without_display() {
    local display
    for display in "not a display" :9999 -; do
        [ "$display" = - ] && [ -e /tmp/.X11-unix/X0 ] && continue
        fresh
        local before
        before=$(find "$W" | sort)
        qf "$display"
        [ "$rc" -eq 1 ] && [ ! -s "$W/out" ] && diff <(echo "$NO_WINDOW_LINE") "$W/err" >&2 &&
            [ "$(find "$W" -path "$W/out" -o -path "$W/err" -o -print | sort)" = "$before" ] ||
            { echo "     DISPLAY=$display: exit $rc" >&2; return 1; }
    done
}

check "install all with DISPLAY unset" install_all
check "list after an install, DISPLAY naming no server" list_after_install
check "list writes nothing" list_writes_nothing
check "uninstall one format" uninstall_one
check "a folder that cannot be created" folder_cannot_be_created
check "a leftover staging path is recovered first" leftover_staging_is_recovered
check "a usage error exits 2 and changes nothing" usage_error_changes_nothing
check "help and version" help_and_version
check "twenty runs share one log" runs_share_one_log
check "a closed standard output" closed_standard_output
check "a settings file that cannot be used" unusable_settings_file
check "a settings file that cannot be looked at is kept" settings_file_look_fails
check "no connection to an X server" no_x_connection
check "no window without a display: one line, exit 1, nothing written" no_window_without_display

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
