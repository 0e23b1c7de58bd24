#!/usr/bin/env bash
# Starts openbox on $DISPLAY and prints its process id once it frames new
# windows. Openbox claims the display before it has finished starting, and a
# window mapped in between can stay unmapped for good (seen on a loaded
# machine: the installer's window never shown, neither program waiting for
# anything). So a probe window is mapped, again if need be, until openbox
# frames one.
#
# Usage: start_window_manager.sh LOG [SECONDS]   (exits 1 if not ready in time)

set -uo pipefail

log=$1
deadline=$((SECONDS + ${2:-30}))
title=qf_window_manager_probe

openbox --sm-disable >>"$log" 2>&1 </dev/null &
wm=$!

give_up() {
    kill "$wm" 2>/dev/null
    exit 1
}

until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
    if ! kill -0 "$wm" 2>/dev/null || [ $SECONDS -ge $deadline ]; then give_up; fi
    sleep 0.1
done

probe_framed() {
    local window
    for window in $(xdotool search --name "^$title\$" 2>/dev/null); do
        xprop -id "$window" WM_STATE 2>/dev/null | grep -q 'window state: Normal' && return 0
    done
    return 1
}

while :; do
    xmessage -title "$title" -geometry +0+0 probe >/dev/null 2>&1 </dev/null &
    probe=$!
    for _ in $(seq 20); do
        if probe_framed; then
            kill "$probe" 2>/dev/null
            wait "$probe" 2>/dev/null
            echo "$wm"
            exit 0
        fi
        sleep 0.1
    done
    kill "$probe" 2>/dev/null
    wait "$probe" 2>/dev/null
    echo "start_window_manager.sh: openbox did not frame a probe window in 2 s; another" >>"$log"
    [ $SECONDS -lt $deadline ] || give_up
done
