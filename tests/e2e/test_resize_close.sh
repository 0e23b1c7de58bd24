#!/usr/bin/env bash
# The window itself: dragged by its own resize corner it stays square, scales
# the screen with it and never gets smaller than 128 x 128; closing it ends
# the process after the normal shut-down.
#
# On a bare X server there is no window manager, so only the framework's own
# corner applies the aspect ratio and the limits, which is what is tested here.
source "$(dirname "$0")/lib.sh"
qf_begin "$1" "$2" 1920x1440

# Whether the window has its expected size; QF_WW and QF_WH follow it.
window_is() {
    qf_update_geometry
    QF_LAST_CHECK="window is ${QF_WW} x ${QF_WH}"
    [ "$QF_WW" -eq "$1" ] && [ "$QF_WH" -eq "$2" ]
}

window_square_and_changed_from() {
    qf_update_geometry
    QF_LAST_CHECK="window is ${QF_WW} x ${QF_WH}"
    [ "$QF_WW" -ne "$1" ] || return 1
    [ "$QF_WW" -eq "$QF_WH" ] || qf_fail "the window is not square: $QF_LAST_CHECK"
    [ "$QF_WW" -ge 128 ] || qf_fail "the window is below the minimum: $QF_LAST_CHECK"
}

# Drags the bottom-right corner by (DX, DY) in a few moves with the button
# held, and checks the window after each move that changed it.
drag_corner() {
    local dx=$1 dy=$2 moves=${3:-3} i start_x start_y width
    qf_update_geometry
    start_x=$((QF_WW - 3))
    start_y=$((QF_WH - 3))
    xdotool mousemove --window "$QF_WIN" "$start_x" "$start_y" mousedown 1

    for ((i = 1; i <= moves; ++i)); do
        width=$QF_WW
        # Screen coordinates: a point left of or above the window would be a negative offset.
        xdotool mousemove $((QF_WX + start_x + dx * i / moves)) $((QF_WY + start_y + dy * i / moves))
        # A move that pushes against the minimum changes nothing; the others must.
        if [ "$width" -gt 128 ] || [ "$dx" -gt 0 ]; then
            qf_wait_true "the window follows the corner (move $i)" window_square_and_changed_from "$width"
        fi
    done

    xdotool mouseup 1
}

# The screen laid out in the current unit: the top bar one unit high, the
# VST3 row's fill where the row lies at this size, the INSTALL box's fill.
screen_scaled() {
    local bar_x below_bar
    bar_x=$(qf_u 50)
    below_bar=$(( $(qf_u 1) + 1 ))
    qf_pixel_is "$bar_x" 0 "$QF_BLUE" 2 || return 1
    qf_pixel_is "$bar_x" "$below_bar" "$QF_BACKGROUND" 2 || return 1
    qf_row_is 0 "$QF_GREY_ROW" || return 1
    qf_pixel_is "$(qf_u 91)" "$(qf_u 83)" "$(qf_blend "$QF_TEXT_MUTED" 0.5)" 4
}

#==============================================================================
qf_step "the window opens square at 600 x 600"
qf_app_start
qf_wait_true "the window is 600 x 600" window_is 600 600
qf_move_away
qf_wait "the screen is laid out for 600" screen_scaled

qf_step "dragging the corner out to 900 x 900 keeps the window square and scales the screen"
drag_corner 300 300
qf_wait_true "the window is 900 x 900" window_is 900 900
qf_move_away
qf_wait "the screen is laid out for 900" screen_scaled

qf_step "a drag along one axis only still gives a square window"
drag_corner 100 0 2
qf_wait_true "the window is 1000 x 1000" window_is 1000 1000
drag_corner -100 -100 2
qf_wait_true "the window is back at 900 x 900" window_is 900 900
drag_corner 0 100 2
qf_wait_true "the window is 1000 x 1000" window_is 1000 1000

qf_step "dragging the corner far inwards stops at the 128 x 128 minimum"
drag_corner -1000 -1000 4
qf_wait_true "the window is 128 x 128" window_is 128 128
qf_move_away
qf_wait "the screen is laid out for 128" screen_scaled

qf_step "pushing further inwards leaves it at 128 x 128"
drag_corner -60 -60 2
qf_wait_true "the window is still 128 x 128" window_is 128 128

qf_step "closing the window ends the process after the normal shut-down"
qf_close_and_check_shutdown

qf_log "all steps passed"
