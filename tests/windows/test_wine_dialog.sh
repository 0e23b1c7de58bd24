#!/usr/bin/env bash
# The folder dialog of the Windows build under Wine, with Wine's default
# managed windows under a window manager (openbox), in a fresh prefix inside a
# temporary folder: SETTINGS, then BROWSE, opens a dialog that
#   - has the installer's window as its owner, lies over it (its centre inside
#     the installer's rectangle, and within a few pixels of the installer's
#     centre) and is above it in the stacking order;
#   - stays above it after a click on the installer, for Windows and for the
#     window manager;
#   - once cancelled, leaves the settings file as it was;
#   - given a folder and OK, stores that folder as the row's destination.
#
# Usage: test_wine_dialog.sh QF_INSTALLER_EXE OUTPUT_DIR
# Prints "N passed, N failed" last; exits non-zero when a check failed. A
# failed check leaves a screenshot and the programs' output in OUTPUT_DIR.

set -uo pipefail

WIN_EXE=$1
OUT=$2
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
POLL_SECONDS=${QF_WINE_POLL_SECONDS:-30}

app_pid=
xvfb_pid=
wm_pid=

log() { printf '%s\n' "$*" >&2; }

rm -rf "$OUT"
mkdir -p "$OUT"
[ -f "$WIN_EXE" ] || { log "missing: $WIN_EXE"; echo "0 passed, 1 failed"; exit 1; }

ROOT=$(mktemp -d "${TMPDIR:-/tmp}/qf-wine-dialog.XXXXXX")
export HOME="$ROOT/home" XDG_CONFIG_HOME="$ROOT/config" TMPDIR="$ROOT/tmp"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$TMPDIR"
export WINEPREFIX="$ROOT/prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
SETTINGS="$WINEPREFIX/drive_c/ProgramData/Quillfen/TollvanderwickSettings.txt"
HELPER="$ROOT/wine_dialog_helper.exe"

cleanup() {
    [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null
    [ -d "$WINEPREFIX" ] && timeout 20 wineserver -k 2>/dev/null
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$ROOT"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# shellcheck source=SCRIPTDIR/wine_checks.sh
source "$HERE/wine_checks.sh"

# The installer's client area on the screen, as Windows has it: WW WH WX WY.
find_window() {
    local info
    win=$(xdotool search --onlyvisible --name '^qf_installer$' 2>/dev/null | head -n 1)
    [ -n "$win" ] || return 1
    info=$(xwininfo -id "$win" 2>/dev/null) || return 1
    WX=$(awk '/Absolute upper-left X/ { print $4 }' <<<"$info")
    WY=$(awk '/Absolute upper-left Y/ { print $4 }' <<<"$info")
    WW=$(awk '/^ *Width:/ { print $2 }' <<<"$info")
    [ "${WW:-0}" -ge 128 ]
}

# click_u X Y: clicks the point X, Y given in layout units (a hundredth of the width).
click_u() {
    xdotool mousemove "$(awk -v x="$1" -v w="$WW" -v o="$WX" 'BEGIN { printf "%.0f", o + x * w / 100 }')" \
        "$(awk -v y="$2" -v w="$WW" -v o="$WY" 'BEGIN { printf "%.0f", o + y * w / 100 }')" click 1
}

dialog_state=
dialog_open() { dialog_state=$(wine "$HELPER" dialog 2>/dev/null | tr -d '\r') && [ -n "$dialog_state" ]; }
dialog_closed() { ! dialog_open; }

# The window manager's stacking order, bottom to top: the dialog's X window
# (found by its title) comes after the installer's.
x_stacking=
dialog_above_in_x() {
    local dialog_win order
    dialog_win=$(xdotool search --onlyvisible --name '^Choose the CLAP install folder$' 2>/dev/null | head -n 1)
    [ -n "$dialog_win" ] || { x_stacking="no X window titled 'Choose the CLAP install folder'"; return 1; }
    order=$(xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | sed 's/.*# //' | tr ',' '\n' |
        while read -r id; do [ -n "$id" ] && printf '%d\n' "$id"; done)
    x_stacking="bottom to top: $(tr '\n' ' ' <<<"$order")(installer $win, dialog $dialog_win)"
    awk -v a="$win" -v b="$dialog_win" '$1 == a { ia = NR } $1 == b { ib = NR } END { exit !(ia > 0 && ib > ia) }' <<<"$order"
}

#==============================================================================

begin_check "a private display, a window manager and a fresh Wine prefix"
displayfd="$ROOT/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$displayfd" >"$ROOT/xvfb.log" 2>&1 &
xvfb_pid=$!
poll 15 grep -q '[0-9]' "$displayfd" || fail "Xvfb did not start"
export DISPLAY=":$(tr -dc '0-9' <"$displayfd")"
# Ready for new windows once it runs its startup command (tests/e2e/lib.sh, qf_openbox, says why).
openbox --sm-disable --startup "touch '$ROOT/openbox.ready'" >"$ROOT/openbox.log" 2>&1 &
wm_pid=$!
poll 15 test -e "$ROOT/openbox.ready" || fail "openbox did not start"
x86_64-w64-mingw32-gcc-posix -O2 -Wall -Wextra -static -o "$HELPER" "$HERE/wine_dialog_helper.c" 2>"$ROOT/helper.log" ||
    fail "could not build the dialog helper: $(head -n 1 "$ROOT/helper.log")"
timeout 300 wineboot -i >"$ROOT/wineboot.log" 2>&1 || fail "wineboot did not finish"
end_check
[ "$check_ok" -eq 1 ] || finish

begin_check "BROWSE opens a dialog owned by the installer's window, over it and above it"
wine "$WIN_EXE" >"$ROOT/installer.log" 2>&1 &
app_pid=$!
disown "$app_pid"
if ! poll "$POLL_SECONDS" find_window || ! poll "$POLL_SECONDS" test -f "$SETTINGS"; then
    fail "the installer's window or its settings file did not appear"
else
    cp "$SETTINGS" "$ROOT/settings-before.txt"
    sleep 1
    click_u 46 76 # SETTINGS
    sleep 1
    click_u 88 25 # BROWSE on the CLAP row
    if ! poll "$POLL_SECONDS" dialog_open; then
        fail "no dialog appeared after BROWSE"
    else
        sleep 1
        dialog_open
        log "   $dialog_state"
        case $dialog_state in *owner=installer*) ;; *) fail "the dialog's owner is not the installer's window: $dialog_state" ;; esac
        case $dialog_state in *centre=inside*) ;; *) fail "the dialog's centre is outside the installer's window: $dialog_state" ;; esac
        offset=$(sed -n 's/.*offset=\([-0-9]*,[-0-9]*\).*/\1/p' <<<"$dialog_state")
        awk -v o="$offset" 'BEGIN { split(o, d, ","); exit !(d[1] * d[1] <= 100 && d[2] * d[2] <= 100) }' ||
            fail "the dialog is not centred over the installer's window: $dialog_state"
        case $dialog_state in *above=yes*) ;; *) fail "the dialog is below the installer's window: $dialog_state" ;; esac
    fi
fi
end_check

begin_check "a click on the installer leaves the dialog above it"
if ! dialog_open; then
    fail "no dialog to test"
else
    # The title bar, three quarters across: clear of both the dialog and the frame's buttons.
    xdotool mousemove $((WX + WW * 3 / 4)) $((WY - 8)) click 1
    sleep 1
    dialog_open || fail "the dialog went away"
    log "   $dialog_state"
    case $dialog_state in *above=yes*) ;; *) fail "Windows has the dialog below the installer's window: $dialog_state" ;; esac
    dialog_above_in_x || fail "the window manager has the dialog below the installer's window: $x_stacking"
    log "   X stacking $x_stacking"
fi
end_check

begin_check "cancelling the dialog leaves the settings file as it was"
if ! dialog_open; then
    fail "no dialog to cancel"
else
    wine "$HELPER" cancel >>"$ROOT/installer.log" 2>&1 || fail "could not press Cancel"
    poll "$POLL_SECONDS" dialog_closed || fail "the dialog stayed open after Cancel"
    sleep 1
    cmp -s "$ROOT/settings-before.txt" "$SETTINGS" || fail "the settings file changed: $(cat "$SETTINGS")"
    kill -0 "$app_pid" 2>/dev/null || fail "the installer exited"
fi
end_check

begin_check "choosing a folder in the dialog stores it as the CLAP folder"
chosen_windows='C:\Plug-ins\CLAP chosen'
mkdir -p "$WINEPREFIX/drive_c/Plug-ins/CLAP chosen"
clap_path_is_chosen() { grep -qF "CLAP_Path=\"$chosen_windows\"" "$SETTINGS"; }
if ! kill -0 "$app_pid" 2>/dev/null || ! find_window; then
    fail "the installer is not running"
else
    click_u 88 25 # BROWSE on the CLAP row, again
    if ! poll "$POLL_SECONDS" dialog_open; then
        fail "no dialog appeared after BROWSE"
    else
        sleep 1
        wine "$HELPER" choose "$chosen_windows" >>"$ROOT/installer.log" 2>&1 || fail "could not choose the folder in the dialog"
        poll "$POLL_SECONDS" dialog_closed || fail "the dialog stayed open after OK"
        poll "$POLL_SECONDS" clap_path_is_chosen || fail "the settings file does not name $chosen_windows: $(cat "$SETTINGS")"
    fi
fi
end_check

finish
