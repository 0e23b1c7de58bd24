#!/usr/bin/env bash
# Idle CPU of the window, side by side in one run on one private X server:
# the Linux build, and the Windows build under Wine (a fresh prefix in a
# temporary folder), each left alone after its first paint. Under Wine the
# process's threads are shown apart: the one that works most (JUCE's
# vertical-blank thread, which Wine's failing wait turns into a 1 ms sleep
# loop) and all the others together (the message thread among them: the
# program's own work), and wineserver's time meanwhile. Any further
# executables (for instance an older Windows build) are measured the same way.
# Prints Markdown table rows.
#
# Usage: idle_cpu.sh LINUX_EXE [LABEL=]WINDOWS_EXE [[LABEL=]MORE_WINDOWS_EXES...]
#   QF_IDLE_SECONDS: the measured stretch (default 20).
set -uo pipefail

linux_exe=$1
shift
seconds=${QF_IDLE_SECONDS:-20}
hz=$(getconf CLK_TCK)

root=$(mktemp -d "${TMPDIR:-/tmp}/qf-idle.XXXXXX")
export HOME="$root/home" XDG_CONFIG_HOME="$root/config" TMPDIR="$root/tmp"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$TMPDIR"
export WINEPREFIX="$root/prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
xvfb_pid=
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    [ -d "$WINEPREFIX" ] && timeout 20 wineserver -k 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$root"
}
trap cleanup EXIT

# shellcheck source=bench/private_display.sh
source "$(dirname "$0")/private_display.sh"
private_display "$root" || exit 1

# ticks PID: "TID TICKS" for each thread (user + system time).
ticks() {
    local t
    for t in /proc/"$1"/task/*; do
        awk -v tid="${t##*/}" '{ print tid, $14 + $15 }' "$t/stat" 2>/dev/null
    done | sort
}

percent() { awk -v t="$1" -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.1f %%", 100 * t / hz / s }'; }

# window_pid: the process behind the window titled qf_installer, once shown.
window_pid() {
    local win
    win=$(xdotool search --sync --onlyvisible --name '^qf_installer$' 2>/dev/null | head -n 1)
    [ -n "$win" ] && xdotool getwindowpid "$win" 2>/dev/null
}

# measure LABEL PID [wine [WINESERVER_PID]]: one stretch of idle time, rows printed.
measure() {
    local label=$1 pid=$2 wine=${3:-} server=${4:-} before after server_before=0 server_after=0
    sleep 3 # the first paint and the start-up work are over
    before=$(ticks "$pid")
    [ -n "$server" ] && server_before=$(awk '{ print $14 + $15 }' /proc/"$server"/stat)
    sleep "$seconds"
    after=$(ticks "$pid")
    [ -n "$server" ] && server_after=$(awk '{ print $14 + $15 }' /proc/"$server"/stat)
    local deltas total busiest
    deltas=$(join <(echo "$before") <(echo "$after") | awk '{ print $3 - $2 }' | sort -n)
    total=$(awk '{ s += $1 } END { print s + 0 }' <<<"$deltas")
    busiest=$(tail -n 1 <<<"$deltas")
    echo "| Idle CPU, $label, whole process (${seconds} s) | $(percent "$total") of a core |"
    if [ -n "$wine" ]; then
        echo "| of which its busiest thread (JUCE's vertical-blank thread) | $(percent "${busiest:-0}") |"
        echo "| of which all its other threads (the message thread among them) | $(percent $((total - ${busiest:-0}))) |"
        [ -z "$server" ] || echo "| wineserver meanwhile | $(percent $((server_after - server_before))) |"
    fi
}

"$linux_exe" >"$root/linux.log" 2>&1 &
app_pid=$!
pid=$(window_pid)
measure "Linux build, Xvfb" "${pid:-$app_pid}"
kill "$app_pid" 2>/dev/null
wait "$app_pid" 2>/dev/null
app_pid=

timeout 300 wineboot -i >"$root/wineboot.log" 2>&1 || { echo "| Idle CPU under Wine | wineboot failed |"; exit 1; }
for argument in "$@"; do
    exe=${argument#*=}
    label="this build"
    [ "$exe" = "$argument" ] || label=${argument%%=*}
    wine "$exe" >"$root/wine.log" 2>&1 &
    app_pid=$!
    pid=$(window_pid)
    server=$(for p in $(pgrep -x 'wineserver(64)?'); do
        tr '\0' '\n' </proc/"$p"/environ 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && echo "$p"
    done | head -n 1)
    measure "Windows build under Wine, $label" "$pid" wine "$server"
    kill "$pid" 2>/dev/null
    wait "$app_pid" 2>/dev/null
    app_pid=
    timeout 20 wineserver -w 2>/dev/null
done
