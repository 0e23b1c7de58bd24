#!/usr/bin/env bash
# The window under a window manager that honours size hints (openbox): every
# way of resizing ends with the client square within a pixel and the INSTALL
# box on the screen: the grip to about 900 and to about 300, the frame's right
# and bottom edges, xdotool windowsize, a maximise (the screen centred and
# whole in the larger client) and a restore. Without a window manager,
# xdotool windowsize to a size that is not square settles to a square too.
source "$(dirname "$0")/lib.sh"
qf_begin "$1" "$2"

# xwininfo reads the client window where the window manager put it; the
# screen is the largest square centred in it. QF_W* follow the screen, so the
# unit helpers and pixels of lib.sh apply to it.
read_client() {
    local geometry
    geometry=$(qf_client_geometry "$QF_WIN") || return 1
    read -r CX CY CW CH <<<"$geometry"
    local side=$((CW < CH ? CW : CH))
    QF_WX=$((CX + (CW - side) / 2))
    QF_WY=$((CY + (CH - side) / 2))
    QF_WW=$side
    QF_WH=$side
    read -r -a FRAME <<<"$(qf_frame_extents "$QF_WIN")"
    QF_LAST_CHECK="client ${CW}x${CH}+${CX}+${CY}"
}

# Under a window manager xdotool's position counts the frame twice.
qf_update_geometry() { read_client; }

install_on_screen() {
    [ $((QF_WY + QF_WH)) -le 1024 ] && [ $((QF_WX + QF_WW)) -le 1280 ] || return 1
    qf_pixel_is "$(qf_u 91)" "$(qf_u 83)" "$(qf_blend "$QF_TEXT_MUTED" 0.5)" 4
}

square_and_whole() {
    read_client || return 1
    [ $((CW - CH)) -le 1 ] && [ $((CH - CW)) -le 1 ] && install_on_screen
}

maximised_and_whole() {
    read_client || return 1
    [ "$CW" -ge 1270 ] && install_on_screen
}

away() { xdotool mousemove 5 1019; }
grip_to() { qf_drag $((QF_WX + QF_WW - 3)) $((QF_WY + QF_WH - 3)) $(($1 - QF_WW)) $(($1 - QF_WW)); }
right_edge_wider() { qf_drag $((CX + CW + FRAME[1] - 1)) $((CY + CH / 2)) "$1" 0; }
bottom_edge_taller() { qf_drag $((CX + CW / 2)) $((CY + CH + FRAME[3] / 2)) 0 "$1"; }
title_double_click() { xdotool mousemove $((CX + CW / 2)) $((CY - FRAME[2] / 2)) click --repeat 2 --delay 80 1; }

# resize_case NAME ACTION...: the action, then the settled window.
resize_case() {
    qf_step "$1 ends square and whole"
    shift
    read_client || qf_fail "the window is gone"
    "$@"
    away
    qf_wait "the client is square and INSTALL on the screen" square_and_whole
    qf_log "   client ${CW}x${CH}"
}

#==============================================================================
qf_step "without a window manager, xdotool windowsize 750 x 600 settles to a square"
qf_app_start
xdotool windowsize "$QF_WIN" 750 600
qf_wait "the client is square and INSTALL on the screen" square_and_whole
qf_log "   client ${CW}x${CH}"
qf_app_quit

qf_step "openbox manages the display"
trap 'status=$?; kill "${QF_WM_PID:-}" 2>/dev/null; (exit $status); qf_cleanup' EXIT
qf_openbox "$QF_ROOT/openbox.log" || qf_fail "openbox did not get ready for new windows"
qf_app_start
xdotool windowmove "$QF_WIN" 100 40
moved_up() { read_client && [ "$CY" -le 80 ]; }
qf_wait_true "the window is near the top" moved_up

resize_case "the grip to about 900" grip_to 900
resize_case "the grip to about 300" grip_to 300
resize_case "the frame's right edge 150 wider" right_edge_wider 150
resize_case "the frame's bottom edge 150 taller" bottom_edge_taller 150
resize_case "xdotool windowsize 750 x 600" xdotool windowsize "$QF_WIN" 750 600

qf_step "a maximise shows the whole screen centred, a restore ends square"
read_client
title_double_click
away
qf_wait "the maximised client shows the whole screen" maximised_and_whole
qf_log "   maximised: client ${CW}x${CH}"
read_client
title_double_click
away
qf_wait "the restored client is square and INSTALL on the screen" square_and_whole
qf_log "   client ${CW}x${CH}"

qf_step "closing the window ends the process"
qf_app_quit

qf_log "all steps passed"
