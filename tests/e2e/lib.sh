# shellcheck shell=bash
# shellcheck disable=SC2034 # the palette and the state are read by the scripts that source this file
# Shared by the window tests: a private X server, a private home, the installer
# started and driven with xdotool, screenshots read pixel by pixel.
#
# A test script sources this file, calls qf_begin with its two arguments (the
# qf_installer executable and an output folder) and then runs steps. Every
# check is a bounded poll over fresh screenshots; the first failure stops the
# script and leaves that step's screenshots and the installer's output in the
# output folder.

set -uo pipefail

QF_E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
QF_SOURCE_DIR=$(cd "$QF_E2E_DIR/../.." && pwd)
# The folder of this build's product files (its archives): ctest names it;
# run by hand, the demo product's.
QF_PRODUCT_FILES_DIR=${QF_PRODUCT_FILES_DIR:-$QF_SOURCE_DIR/resources}
QF_PYTHON=/usr/bin/python3
QF_CONVERT=/usr/bin/convert
QF_IMPORT=/usr/bin/import

qf_log() { printf '%s\n' "$*" >&2; }

# qf_palette NAME [high-contrast]: a colour of the program's palette
# (theme/Palette.h) as "R G B": the product's own, or the one the switch to high
# contrast gives it. Found by its name, so colours added beside it change nothing.
qf_palette() {
    local rgb pattern="[^A-Za-z_0-9]$1[ \t]*[{][ \t]*0x[0-9a-fA-F]+"
    [ "${2:-}" = high-contrast ] && pattern="[^A-Za-z_0-9]$1[ \t]*=[ \t]*juce::Colour[ \t]*[(][ \t]*on[ \t]*[?][ \t]*0x[0-9a-fA-F]+"
    rgb=$(awk -v pattern="$pattern" '
        /^[ \t]*namespace[ \t]+Palette/ { inside = 1 }
        /^[ \t]*}[ \t]*\/\/[ \t]*namespace[ \t]+Palette/ { inside = 0 }
        inside && match($0, pattern) {
            hex = substr($0, RSTART, RLENGTH); sub(/.*0x/, "", hex); print substr(hex, length(hex) - 5); exit }
    ' "$QF_SOURCE_DIR/theme/Palette.h")
    # A colour the switch leaves alone (the accents) is the product's own.
    [ -n "$rgb" ] || [ "${2:-}" != high-contrast ] || { qf_palette "$1"; return; }
    [ ${#rgb} -eq 6 ] || { qf_log "no colour $1 in theme/Palette.h"; exit 1; }
    printf '%d %d %d\n' "0x${rgb:0:2}" "0x${rgb:2:2}" "0x${rgb:4:2}"
}

QF_BACKGROUND=$(qf_palette background) || exit 1
QF_TEXT_MUTED=$(qf_palette textMuted) || exit 1
QF_TEXT_LIGHT=$(qf_palette textLight) || exit 1
QF_GREEN=$(qf_palette accentGreen) || exit 1
QF_BLUE=$(qf_palette accentBlue) || exit 1
QF_YELLOW=$(qf_palette accentYellow) || exit 1
QF_ORANGE=$(qf_palette accentOrange) || exit 1

QF_POLL_SECONDS=${QF_POLL_SECONDS:-15}

#==============================================================================
# Set-up and clean-up

# qf_begin EXECUTABLE OUTPUT_DIR [SCREEN_SIZE]
qf_begin() {
    QF_EXE=$1
    QF_OUT=$2
    QF_PRODUCT_INFO=${QF_PRODUCT_INFO:-$(cd "$(dirname "$QF_EXE")/../../generated/installer/core" && pwd)/ProductInfo.h}
    local screen=${3:-1280x1024}

    [ -x "$QF_EXE" ] || { qf_log "not an executable: $QF_EXE"; exit 1; }

    rm -rf "$QF_OUT"
    mkdir -p "$QF_OUT"

    QF_ROOT=$(mktemp -d "${TMPDIR:-/tmp}/qf-e2e.XXXXXX")
    QF_APP_PID=
    QF_XVFB_PID=
    QF_WIN=
    QF_STEP="set-up"
    QF_STEP_NUMBER=0
    QF_SHOT_NUMBER=0
    QF_STEP_SHOTS=()
    trap qf_cleanup EXIT
    trap 'exit 130' INT TERM

    export HOME="$QF_ROOT/home"
    export XDG_CONFIG_HOME="$QF_ROOT/config"
    export TMPDIR="$QF_ROOT/tmp"
    export QF_E2E_STANDINS="$QF_ROOT/standins"
    export PATH="$QF_E2E_DIR/bin:$PATH"
    # The folder dialog must be the zenity stand-in: the framework picks kdialog in a KDE session.
    unset KDE_FULL_SESSION
    # The pixels checked are the product palette's, whatever the desktop's theme.
    export QF_HIGH_CONTRAST=0
    mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$TMPDIR" "$QF_E2E_STANDINS" "$QF_ROOT/shots"

    QF_SETTINGS_FILE="$XDG_CONFIG_HOME/$(qf_product_constant makerFolderName)/TollvanderwickSettings.txt"

    # The server picks a free display itself and writes its number to fd 3.
    local displayfd="$QF_ROOT/display"
    Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset 3>"$displayfd" >"$QF_ROOT/xvfb.log" 2>&1 &
    QF_XVFB_PID=$!

    local deadline=$((SECONDS + QF_POLL_SECONDS))
    until [ -s "$displayfd" ] && grep -q '[0-9]' "$displayfd"; do
        kill -0 "$QF_XVFB_PID" 2>/dev/null || { cat "$QF_ROOT/xvfb.log" >&2; qf_fail "Xvfb did not start"; }
        [ $SECONDS -lt $deadline ] || qf_fail "Xvfb reported no display"
        sleep 0.05
    done
    DISPLAY=":$(tr -dc '0-9' <"$displayfd")"
    export DISPLAY

    deadline=$((SECONDS + QF_POLL_SECONDS))
    until xdotool getmouselocation >/dev/null 2>&1; do
        [ $SECONDS -lt $deadline ] || qf_fail "display $DISPLAY does not answer"
        sleep 0.05
    done

    # The server is never reset (-noreset), so the atoms stay for every start.
    "$QF_PYTHON" "$QF_E2E_DIR/close_window.py" --intern || qf_fail "could not intern the close-request atoms"
}

qf_cleanup() {
    local status=$?
    trap - EXIT
    # A run that passed with a step skipped is reported as skipped (ctest's SKIP_RETURN_CODE).
    [ "$status" -eq 0 ] && [ -n "${QF_SKIPPED:-}" ] && status=77
    [ -n "${QF_APP_PID:-}" ] && kill -9 "$QF_APP_PID" 2>/dev/null
    [ -n "${QF_XVFB_PID:-}" ] && kill "$QF_XVFB_PID" 2>/dev/null
    [ -n "${QF_APP_PID:-}" ] && wait "$QF_APP_PID" 2>/dev/null
    [ -n "${QF_XVFB_PID:-}" ] && wait "$QF_XVFB_PID" 2>/dev/null
    [ -n "${QF_ROOT:-}" ] && rm -rf "$QF_ROOT"
    exit "$status"
}

#==============================================================================
# Steps, failures and screenshots

qf_step() {
    QF_STEP_NUMBER=$((QF_STEP_NUMBER + 1))
    QF_STEP="$*"
    QF_STEP_SHOTS=()
    qf_log "-- step $QF_STEP_NUMBER (${SECONDS}s): $QF_STEP"
}

# qf_notes_scroll: true when this product's release notes are long enough to
# scroll in their panel, as the demo's 40 lines are; a product with shorter
# notes skips the scrolling checks.
qf_notes_scroll() { [ "$(wc -l <"$QF_PRODUCT_FILES_DIR/CHANGELOG.md")" -ge 30 ]; }

# qf_skip REASON: leaves out a check that needs the demo product's data; the
# test then ends as skipped, not passed.
qf_skip() {
    qf_log "SKIPPED in step ${QF_STEP_NUMBER:-0} (${QF_STEP:-set-up}): $*"
    QF_SKIPPED=1
}

# Stops the test; the failing step's screenshots and the installer's output stay behind.
qf_fail() {
    local tag
    tag=$(printf 'step%02d' "${QF_STEP_NUMBER:-0}")
    qf_log "FAIL in step ${QF_STEP_NUMBER:-0} (${QF_STEP:-set-up}): $*"

    if [ -n "${QF_OUT:-}" ]; then
        {
            printf 'step %s: %s\n%s\n' "${QF_STEP_NUMBER:-0}" "${QF_STEP:-set-up}" "$*"
        } >"$QF_OUT/failure.txt"
        # What every process was doing at the failure, before anything else runs:
        # a hand-over that comes late shows here as a child still waiting.
        ps -eo pid,ppid,stat,wchan:32,etimes,args --forest >"$QF_OUT/processes.txt" 2>&1

        local shot
        for shot in "${QF_STEP_SHOTS[@]}"; do
            [ -f "$shot" ] && cp "$shot" "$QF_OUT/$tag-$(basename "$shot")"
        done

        if [ -n "${DISPLAY:-}" ] && [ -n "${QF_XVFB_PID:-}" ]; then
            "$QF_IMPORT" -window root "$QF_OUT/$tag-at-failure.png" 2>/dev/null
        fi

        [ -f "${QF_ROOT:-}/app.log" ] && cp "$QF_ROOT/app.log" "$QF_OUT/app.log"
        [ -d "${QF_E2E_STANDINS:-}" ] && cp -r "$QF_E2E_STANDINS" "$QF_OUT/standins" 2>/dev/null
    fi

    exit 1
}

# Takes a screenshot of the whole screen; QF_SHOT names it.
qf_shot() {
    QF_SHOT_NUMBER=$((QF_SHOT_NUMBER + 1))
    QF_SHOT=$(printf '%s/shots/%04d.png' "$QF_ROOT" "$QF_SHOT_NUMBER")
    "$QF_IMPORT" -window root "$QF_SHOT" 2>/dev/null || return 1
    QF_STEP_SHOTS+=("$QF_SHOT")

    # Only the last few shots of a step are worth keeping for a failure report.
    if [ "${#QF_STEP_SHOTS[@]}" -gt 4 ]; then
        rm -f "${QF_STEP_SHOTS[0]}"
        QF_STEP_SHOTS=("${QF_STEP_SHOTS[@]:1}")
    fi
}

# qf_wait DESCRIPTION COMMAND...: runs the command against fresh screenshots
# until it succeeds, and fails the step when it has not within the time limit.
qf_wait() {
    local description=$1
    shift
    local deadline=$((SECONDS + QF_POLL_SECONDS))
    QF_LAST_CHECK=

    while :; do
        qf_shot
        if "$@"; then
            return 0
        fi
        [ $SECONDS -lt $deadline ] || qf_fail "timed out waiting until $description${QF_LAST_CHECK:+ ($QF_LAST_CHECK)}"
        sleep 0.1
    done
}

# qf_wait_true DESCRIPTION COMMAND...: the same for checks that need no screenshot.
qf_wait_true() {
    local description=$1
    shift
    local deadline=$((SECONDS + QF_POLL_SECONDS))
    QF_LAST_CHECK=

    until "$@"; do
        [ $SECONDS -lt $deadline ] || qf_fail "timed out waiting until $description${QF_LAST_CHECK:+ ($QF_LAST_CHECK)}"
        sleep 0.1
    done
}

# qf_openbox LOG: starts openbox on the display, its pid in QF_WM_PID, and
# waits until it takes on new windows; false when it has not within
# QF_POLL_SECONDS. Openbox names itself on the display (_NET_SUPPORTING_WM_CHECK)
# before it has settled the windows already there, and a window mapped in
# between is never managed; it runs its startup command once it is ready.
qf_openbox() {
    local ready="$1.ready" deadline=$((SECONDS + QF_POLL_SECONDS))
    rm -f "$ready"
    openbox --sm-disable --startup "touch '$ready'" >>"$1" 2>&1 &
    QF_WM_PID=$!
    until [ -e "$ready" ]; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.1
    done
}

#==============================================================================
# The installer

# Starts the installer and waits for its window to be shown and painted.
qf_app_start() {
    "$QF_EXE" >>"$QF_ROOT/app.log" 2>&1 &
    QF_APP_PID=$!
    QF_WIN=
    qf_wait "the window titled qf_installer is shown and painted" qf_app_painted
}

# The framework makes the window twice at start (setting it resizable rebuilds
# the native window), so the window is looked up afresh until it is painted.
qf_app_painted() {
    kill -0 "$QF_APP_PID" 2>/dev/null || qf_fail "the installer exited at start"
    QF_WIN=$(xdotool search --onlyvisible --pid "$QF_APP_PID" --name '^qf_installer$' 2>/dev/null | tail -n 1)
    QF_LAST_CHECK="no window yet"
    [ -n "$QF_WIN" ] && qf_update_geometry || return 1
    qf_pixel_is "$(qf_u 50)" 1 "$QF_BLUE" 2 && qf_pixel_is "$(qf_u 50)" "$(qf_u 62)" "$QF_BACKGROUND" 2
}

# Reads the window's position and size: QF_WX, QF_WY, QF_WW, QF_WH.
qf_update_geometry() {
    local X='' Y='' WIDTH='' HEIGHT='' SCREEN='' WINDOW='' geometry
    geometry=$(xdotool getwindowgeometry --shell "$QF_WIN" 2>/dev/null) || return 1
    eval "$geometry"
    [ -n "$WIDTH" ] || return 1
    QF_WX=$X
    QF_WY=$Y
    QF_WW=$WIDTH
    QF_WH=$HEIGHT
}

# Asks the window to close as a window manager's close button would.
qf_app_close() {
    "$QF_PYTHON" "$QF_E2E_DIR/close_window.py" "$QF_WIN" || qf_fail "could not send the close request"
}

qf_app_running() { kill -0 "$QF_APP_PID" 2>/dev/null; }
qf_app_gone() { ! qf_app_running; }

# Closes the window and waits for the process to end on its own, with status 0.
qf_app_quit() {
    qf_app_close
    qf_wait_true "the installer's process has ended" qf_app_gone
    wait "$QF_APP_PID"
    local status=$?
    QF_APP_PID=
    [ "$status" -eq 0 ] || qf_fail "the installer exited with status $status"
}

#==============================================================================
# Geometry in the screen's unit: u = width / 100, rounded as the screen rounds.

# qf_u F: F units in whole pixels at the current window width.
qf_u() {
    awk -v f="$1" -v w="$QF_WW" 'BEGIN { printf "%.0f", f * w / 100 }'
}

# qf_move X Y / qf_click X Y: window-relative pixels.
qf_move() { xdotool mousemove --window "$QF_WIN" "$1" "$2"; }
qf_click() { xdotool mousemove --window "$QF_WIN" "$1" "$2" click 1; }

# qf_click_u X Y W H: clicks the centre of a rectangle given in units.
qf_click_u() {
    qf_click "$(qf_u "$(awk -v a="$1" -v b="$3" 'BEGIN { print a + b / 2 }')")" \
             "$(qf_u "$(awk -v a="$2" -v b="$4" 'BEGIN { print a + b / 2 }')")"
}

qf_move_u() { qf_move "$(qf_u "$1")" "$(qf_u "$2")"; }

# qf_drag FROM_X FROM_Y DX DY: screen pixels; the left button held, moved in three steps.
qf_drag() {
    local i
    xdotool mousemove "$1" "$2" mousedown 1
    for i in 1 2 3; do
        xdotool mousemove $(($1 + $3 * i / 3)) $(($2 + $4 * i / 3))
        sleep 0.1
    done
    xdotool mouseup 1
}

# qf_client_geometry WINDOW: "X Y WIDTH HEIGHT" of the X client window where a
# window manager put it (xwininfo reads it there; xdotool counts the frame twice).
qf_client_geometry() {
    xwininfo -id "$1" 2>/dev/null | awk '
        /Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
        /^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 }
        END { if (h == "") exit 1; print x, y, w, h }'
}

# qf_frame_extents WINDOW: the window manager's frame, "LEFT RIGHT TOP BOTTOM" (all 0 without one).
qf_frame_extents() {
    local frame
    frame=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | tr -dc '0-9 ,' | tr ',' ' ')
    # shellcheck disable=SC2086 # four numbers, split on purpose
    set -- $frame
    if [ $# -eq 4 ]; then echo "$*"; else echo "0 0 0 0"; fi
}

# A spot on the screen that no button or text covers.
qf_move_away() { qf_move_u 70 61; }

#==============================================================================
# Pixels of the last screenshot (window-relative coordinates)

# qf_pixel X Y: prints "R G B".
qf_pixel() {
    "$QF_CONVERT" "$QF_SHOT" -crop "1x1+$((QF_WX + $1))+$((QF_WY + $2))" -depth 8 txt:- 2>/dev/null |
        sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' | head -n 1
}

# qf_near "R G B" "R G B" TOLERANCE
qf_near() {
    awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN {
        split(a, x, " "); split(b, y, " ");
        for (i = 1; i <= 3; ++i) { d = x[i] - y[i]; if (d < -t || d > t) exit 1 }
        exit 0 }'
}

# qf_pixel_is X Y "R G B" TOLERANCE
qf_pixel_is() {
    local got
    got=$(qf_pixel "$1" "$2")
    QF_LAST_CHECK="pixel ($1, $2) is ${got:-unreadable}, expected $3"
    [ -n "$got" ] && qf_near "$got" "$3" "$4"
}

# qf_blend "R G B" ALPHA: a palette colour at an alpha over the background,
# with the alpha rounded to a byte as the painting does.
qf_blend() {
    awk -v c="$1" -v b="$QF_BACKGROUND" -v a="$2" 'BEGIN {
        split(c, x, " "); split(b, y, " "); a = int(a * 255 + 0.5) / 255;
        printf "%d %d %d", y[1] + (x[1] - y[1]) * a + 0.5, y[2] + (x[2] - y[2]) * a + 0.5, y[3] + (x[3] - y[3]) * a + 0.5 }'
}

# qf_count_colour X Y W H "R G B" TOLERANCE: how many pixels of the region have that colour.
qf_count_colour() {
    "$QF_CONVERT" "$QF_SHOT" -crop "$3x$4+$((QF_WX + $1))+$((QF_WY + $2))" +repage -depth 8 -format %c histogram:info:- 2>/dev/null |
        awk -v c="$5" -v t="$6" 'BEGIN { split(c, x, " ") }
            /\(/ {
                n = $1; sub(/:$/, "", n)
                s = $0; sub(/^[^(]*\(/, "", s); sub(/\).*/, "", s); split(s, m, ",")
                if (m[1] - x[1] <= t && x[1] - m[1] <= t && m[2] - x[2] <= t && x[2] - m[2] <= t && m[3] - x[3] <= t && x[3] - m[3] <= t) total += n }
            END { print total + 0 }'
}

# qf_count_ink X Y W H: how many pixels of the region differ from the background.
qf_count_ink() {
    local total same
    total=$(($3 * $4))
    same=$(qf_count_colour "$1" "$2" "$3" "$4" "$QF_BACKGROUND" 0)
    echo $((total - same))
}

# qf_region_digest X Y W H: a digest of the region's pixels, to see whether it changed.
qf_region_digest() {
    "$QF_CONVERT" "$QF_SHOT" -crop "$3x$4+$((QF_WX + $1))+$((QF_WY + $2))" +repage -depth 8 rgb:- 2>/dev/null | md5sum | cut -c1-32
}

# qf_crop_window FILE: the last screenshot cut to the window.
qf_crop_window() {
    "$QF_CONVERT" "$QF_SHOT" -crop "${QF_WW}x${QF_WH}+${QF_WX}+${QF_WY}" +repage "$1"
}

#==============================================================================
# The screen's format rows: VST3 0, CLAP 1, AAX 2.

QF_ROW_X=(4 51 4)
QF_ROW_Y=(30 30 42)

# A fill pixel of the row, clear of its icon, texts and outline.
qf_row_fill_point() {
    QF_PX=$(qf_u "$(awk -v x="${QF_ROW_X[$1]}" 'BEGIN { print x + 42 }')")
    QF_PY=$(qf_u "$(awk -v y="${QF_ROW_Y[$1]}" 'BEGIN { print y + 5 }')")
}

# qf_row_is FORMAT "R G B" [TOLERANCE]: the row's fill colour (mouse elsewhere).
qf_row_is() {
    qf_row_fill_point "$1"
    qf_pixel_is "$QF_PX" "$QF_PY" "$2" "${3:-4}"
}

# The middle of the row's top edge lies under the selection outline.
qf_row_outlined() {
    local x y got
    x=$(qf_u "$(awk -v x="${QF_ROW_X[$1]}" 'BEGIN { print x + 22.5 }')")
    y=$(qf_u "${QF_ROW_Y[$1]}")
    got=$(qf_pixel "$x" "$y")
    QF_LAST_CHECK="row $1's top edge at ($x, $y) is ${got:-unreadable}"
    [ -n "$got" ] && qf_near "$got" "$QF_YELLOW" 8
}

qf_row_not_outlined() {
    local x y got
    x=$(qf_u "$(awk -v x="${QF_ROW_X[$1]}" 'BEGIN { print x + 22.5 }')")
    y=$(qf_u "${QF_ROW_Y[$1]}")
    got=$(qf_pixel "$x" "$y")
    QF_LAST_CHECK="row $1's top edge at ($x, $y) is ${got:-unreadable}"
    [ -n "$got" ] && ! qf_near "$got" "$QF_YELLOW" 40
}

QF_GREY_ROW=
QF_BLUE_ROW=
QF_ORANGE_ROW=
qf_init_colours() {
    QF_GREY_ROW=$(qf_blend "$QF_TEXT_MUTED" 0.35)
    QF_BLUE_ROW=$(qf_blend "$QF_BLUE" 0.9)
    QF_ORANGE_ROW=$(qf_blend "$QF_ORANGE" 0.9)
}
qf_init_colours

# qf_end_icon_is "R G B": the end state's big icon in (16u, 40u, 68u, 14u) is
# drawn in that colour.
qf_end_icon_is() {
    local x y w h n band top bottom
    x=$(qf_u 16); y=$(qf_u 40); w=$(qf_u 68); h=$(qf_u 14)
    n=$(qf_count_colour "$x" "$y" "$w" "$h" "$1" 6)
    # The icon reaches its rectangle's top and bottom bands; the progress bar
    # of a pass still under way, as green, is a thin line between them.
    band=$(qf_u 4)
    top=$(qf_count_colour "$x" "$y" "$w" "$band" "$1" 6)
    bottom=$(qf_count_colour "$x" "$((y + h - band))" "$w" "$band" "$1" 6)
    QF_LAST_CHECK="$n pixels of the end-state icon colour, $top in its top band and $bottom in its bottom band"
    [ "$n" -gt $((w * h / 50)) ] && [ "$top" -gt 0 ] && [ "$bottom" -gt 0 ]
}

# The end state: the big icon drawn in one colour and no format rows.
# qf_end_state "R G B".
qf_end_state() {
    qf_end_icon_is "$1" || return 1
    local i
    for i in 0 1 2; do
        qf_row_fill_point "$i"
        # The AAX fill point lies inside the icon's rectangle; the other two must be clear.
        [ "$i" -eq 2 ] && continue
        qf_pixel_is "$QF_PX" "$QF_PY" "$QF_BACKGROUND" 2 || { QF_LAST_CHECK="row $i is still drawn"; return 1; }
    done
}

qf_success_state() { qf_end_state "$QF_GREEN"; }

qf_failure_state() {
    qf_end_state "$QF_ORANGE" || return 1
    local n
    n=$(qf_count_colour "$(qf_u 16)" "$(qf_u 40)" "$(qf_u 68)" "$(qf_u 14)" "$QF_GREEN" 6)
    QF_LAST_CHECK="$n green pixels in the failure icon"
    [ "$n" -eq 0 ]
}

#==============================================================================
# Files

# qf_tree_manifest FOLDER: every path below the folder with its type and content digest.
qf_tree_manifest() {
    (cd "$1" && find . -mindepth 1 -printf '%y %p\n' | sort | while read -r type path; do
        if [ "$type" = f ]; then
            printf 'f %s %s\n' "$path" "$(md5sum <"$path" | cut -c1-32)"
        else
            printf '%s %s\n' "$type" "$path"
        fi
    done)
}

# qf_bundle_matches_archive ARCHIVE BUNDLE_PARENT: the folder holds exactly the
# archive's tree, byte for byte, and nothing beside it.
qf_bundle_matches_archive() {
    "$QF_PYTHON" "$QF_SOURCE_DIR/tests/windows/tree_matches_archive.py" --alone "$1" "$2" >&2
}

# qf_default_settings_text VST3 CLAP AAX: the default settings file for these
# folders, from the program's Linux golden file, as qf_settings_text shows it.
qf_default_settings_text() {
    "$QF_PYTHON" - "$QF_SOURCE_DIR/tests/unit/golden/settings_linux.txt" "$(qf_product_constant makerName)" "$@" <<'EOF'
import re, sys
golden, maker, *folders = sys.argv[1:]
with open(golden, encoding="utf-8", newline="") as f:
    text = f.read().replace("all Quillfen installers", f"all {maker} installers")
for key, folder in zip(("VST3_Path", "CLAP_Path", "AAX_Path"), folders):
    # Put in as it stands: a folder the file would have to escape is no test folder.
    if re.search(r'[^ -~]|[&<>"^`]', folder):
        sys.exit(f"a test folder the settings file would escape: {folder}")
    text, n = re.subn(key + '="[^"]*"', lambda m: f'{key}="{folder}"', text)
    if n != 1:
        sys.exit(f"the golden file has no {key}")
sys.stdout.write(re.sub(r"\r\n +", " ", text))
EOF
}

# qf_settings_text FILE: the settings file with the root tag's attributes on one
# line. Where the writer wraps them depends on the folders' lengths, which a
# private home changes; the unit tests hold the wrapping to the golden files.
qf_settings_text() { sed -z 's/\r\n \+/ /g' "$1"; }

# qf_settings_file_is EXPECTED: the settings file is that text (qf_default_settings_text).
qf_settings_file_is() {
    qf_settings_text "$QF_SETTINGS_FILE" | cmp -s "$1" - ||
        { QF_LAST_CHECK="the settings file differs from $(basename "$1")"; return 1; }
}

# The address the mail button must hand over on this machine: the body names
# the product, the system as the framework reports it on Linux, the device
# ("Hardware" in /proc/cpuinfo) and the processor ("model name"), the last such
# line winning; each byte outside letters, digits and _-.~() escaped as %XX.
qf_expected_mail_address() {
    "$QF_PYTHON" - "$1" "$2" "$3" <<'EOF'
import sys
address, product, version = sys.argv[1:4]

def cpuinfo(key):
    value = ""
    try:
        with open("/proc/cpuinfo", encoding="utf-8", errors="replace") as f:
            for line in f:
                if line.split(":", 1)[0].strip().lower() == key.lower():
                    value = line.split(":", 1)[1].strip() if ":" in line else ""
    except OSError:
        pass
    return value

def escape(text):
    keep = b"_-.~()"
    return "".join(chr(b) if (chr(b).isascii() and chr(b).isalnum()) or b in keep else "%%%02X" % b
                   for b in text.encode("utf-8"))

body = (f"Product: {product} {version}\n"
        "Operating System: Linux\n"
        f"Device: {cpuinfo('Hardware')}\n"
        f"CPU: {cpuinfo('model name')}\n"
        "\n"
        "Your problem, and the steps to recreate it, if possible:\n")
subject = f"{product} help"
print(f"mailto:{address}?subject={escape(subject)}&body={escape(body)}")
EOF
}

#==============================================================================
# Panels and the screen's buttons, in units

# qf_click_extras NAME: one of the six extras buttons.
qf_click_extras() {
    local i
    case $1 in
        EULA) i=0 ;; MANUAL) i=1 ;; WEBSITE) i=2 ;; SUPPORT) i=3 ;; SETTINGS) i=4 ;; CHANGES) i=5 ;;
        *) qf_fail "no extras button $1" ;;
    esac
    qf_click_u $((4 + 17 * (i / 2))) $((74 + 5 * (i % 2))) 16 4
}

qf_click_install() { qf_click_u 86 73.5 10 10; }
qf_click_format() { qf_click_u "${QF_ROW_X[$1]}" "${QF_ROW_Y[$1]}" 45 10; }

# Every panel's close control, "X", at (88u, 1.5u, 8u, 8u).
qf_click_panel_close() { qf_click_u 88 1.5 8 8; }

# A panel covers the whole screen: the blue top bar and the corner dots are gone.
qf_panel_shown() {
    qf_pixel_is "$(qf_u 50)" 0 "$QF_BACKGROUND" 2 || return 1
    qf_pixel_is "$(qf_u 98.5)" "$(qf_u 98.5)" "$QF_BACKGROUND" 2
}

# The screen is back: its top bar and its INSTALL box are drawn again.
qf_screen_shown() {
    qf_pixel_is "$(qf_u 50)" 0 "$QF_BLUE" 2 || return 1
    qf_pixel_is "$(qf_u 91)" "$(qf_u 83)" "$(qf_blend "$QF_TEXT_MUTED" 0.5)" 4 || return 1
    qf_pixel_is "$(qf_u 98.5)" "$(qf_u 98.5)" "$(qf_blend "$QF_TEXT_MUTED" 0.5)" 6
}

# qf_product_constant NAME: a build-time constant of the product header that CMake
# generates beside the executable's build, or the one QF_PRODUCT_INFO names.
qf_product_constant() {
    sed -n "s/.* $1 = \"\\(.*\\)\";.*/\\1/p" "$QF_PRODUCT_INFO" | head -n 1
}

# qf_standin_calls: how many addresses the xdg-open stand-in received.
qf_standin_calls() {
    [ -f "$QF_E2E_STANDINS/xdg-open.log" ] && wc -l <"$QF_E2E_STANDINS/xdg-open.log" || echo 0
}

# qf_standin_has_calls N: the stand-in has received N addresses.
qf_standin_has_calls() {
    local n
    n=$(qf_standin_calls)
    QF_LAST_CHECK="xdg-open received $n addresses"
    [ "$n" -eq "$1" ]
}

qf_standin_last_call() { tail -n 1 "$QF_E2E_STANDINS/xdg-open.log"; }

# qf_extract_archive ARCHIVE FOLDER: unpacks an embedded archive (backslash
# separators) the way an installed bundle lies on disk.
qf_extract_archive() {
    "$QF_PYTHON" - "$1" "$2" <<'PYEOF'
import os, sys, zipfile
archive, parent = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(archive) as z:
    for info in z.infolist():
        name = info.filename.replace("\\", "/")
        target = os.path.join(parent, name)
        if name.endswith("/"):
            os.makedirs(target, exist_ok=True)
        else:
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target, "wb") as out:
                out.write(z.read(info))
PYEOF
}

# Closes the window with a stray script.sh in the temporary folder, and checks
# that the normal shut-down ran (the file is gone) and that no window is left.
qf_close_and_check_shutdown() {
    local remaining
    printf 'left by someone\n' >"$TMPDIR/script.sh"
    qf_app_quit
    [ ! -e "$TMPDIR/script.sh" ] || qf_fail "the shut-down did not run: script.sh is still in the temporary folder"
    remaining=$(xdotool search --name '^qf_installer$' 2>/dev/null)
    [ -z "$remaining" ] || qf_fail "a qf_installer window is still there"
}
