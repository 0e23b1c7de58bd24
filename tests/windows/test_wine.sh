#!/usr/bin/env bash
# The Windows executable under Wine, on a private X server, in a fresh Wine
# prefix inside a temporary folder:
#   - the resources read back from the executable are the expected ones;
#   - a window titled qf_installer appears, its title, a format name and the
#     rest of the screen drawn like the Linux build draws them (the embedded
#     typeface at the same size);
#   - the settings file appears in C:\ProgramData\Quillfen, byte-identical to
#     the Windows golden file;
#   - an AAX bundle of version 4.1.0.0 placed beforehand shows an orange row
#     (only a working version read gives that);
#   - every change reaches the screen by itself, with no repaint asked of
#     Windows: the selection outline after a click, the hover fill, UNINSTALL
#     under Shift, the release notes opened, scrolled and closed, SUCCESS!;
#   - VST3 and CLAP, selected and installed, land under Common Files as the
#     archives' trees, and their rows are blue after a restart;
#   - in a second fresh prefix, as a user has it, all three formats installed
#     with SELECT ALL are blue after a restart;
#   - JUCE's PNG and JPEG paths end in the cross build's stand-ins, which
#     decode and encode nothing, without crashing;
#   - with high contrast on, the screen is painted in the second palette
#     (kept as wine-high-contrast.png);
#   - with Wine's default managed windows under a window manager (openbox),
#     every way of resizing ends with Windows and X agreeing on the client
#     size, the client square and the INSTALL box on the screen: the grip to
#     about 900 and 300, the frame's right and bottom edges, xdotool
#     windowsize, a maximise (the screen centred, whole) and restore;
#   - at 192 DPI on a 1920 x 1080 screen the window comes up whole on the
#     screen, drawn at twice the pixels.
#
# Usage: test_wine.sh QF_INSTALLER_EXE LINUX_QF_INSTALLER OUTPUT_DIR [IMAGE_STANDINS_CHECK_EXE]
#   IMAGE_STANDINS_CHECK_EXE defaults to qf_image_standins_check.exe at the top
#   of the Windows build folder.
# Prints "N passed, N failed" last; exits non-zero when a check failed. A
# failed check leaves its screenshots and the programs' output in OUTPUT_DIR,
# which also gets the window after a click and after a pass (wine-after-click.png,
# wine-after-pass.png: the pictures in docs/windows.md).

set -uo pipefail

WIN_EXE=$1
LINUX_EXE=$2
OUT=$3
STANDINS_EXE=${4:-"$(dirname "$WIN_EXE")/../../tests/windows/qf_image_standins_check.exe"}

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
SOURCE_DIR=$(cd "$HERE/../.." && pwd)
PYTHON=/usr/bin/python3
CONVERT=/usr/bin/convert
COMPARE=/usr/bin/compare
POLL_SECONDS=${QF_WINE_POLL_SECONDS:-30}

# The window tests' helpers: the program's palette, screenshots, pixels, units
# and the screen's rows. Sourcing it only defines them.
# shellcheck source=SCRIPTDIR/../e2e/lib.sh
source "$SOURCE_DIR/tests/e2e/lib.sh"
BACKGROUND=$QF_BACKGROUND
TEXT_MUTED=$QF_TEXT_MUTED
BLUE=$QF_BLUE
HIGH_CONTRAST_BACKGROUND=$(qf_palette background high-contrast) || exit 1

shot=
app_pid=
win=

log() { printf '%s\n' "$*" >&2; }

rm -rf "$OUT"
mkdir -p "$OUT"
for f in "$WIN_EXE" "$LINUX_EXE" "$STANDINS_EXE"; do
    [ -f "$f" ] || { log "missing: $f"; echo "0 passed, 1 failed"; exit 1; }
done

ROOT=$(mktemp -d "${TMPDIR:-/tmp}/qf-wine.XXXXXX")
export HOME="$ROOT/home" XDG_CONFIG_HOME="$ROOT/config" TMPDIR="$ROOT/tmp"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$TMPDIR" "$ROOT/shots"
# lib.sh's screenshots: the last few in $ROOT/shots, the latest named QF_SHOT.
# shellcheck disable=SC2034 # read by qf_shot
{
    QF_ROOT=$ROOT
    QF_SHOT_NUMBER=0
    QF_STEP_SHOTS=()
}
export WINEPREFIX="$ROOT/prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export QF_HIGH_CONTRAST=0 # the product palette, until the high-contrast check
DRIVE_C="$WINEPREFIX/drive_c"
COMMON_FILES="$DRIVE_C/Program Files/Common Files"
xvfb_pid=
wm_pid=

cleanup() {
    [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
    [ -d "$WINEPREFIX" ] && timeout 20 wineserver -k 2>/dev/null
    [ -d "$ROOT/user-prefix" ] && WINEPREFIX="$ROOT/user-prefix" timeout 20 wineserver -k 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$ROOT"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

#==============================================================================
# Checks: each one is counted; a failure keeps its screenshots and goes on.

# shellcheck source=SCRIPTDIR/wine_checks.sh
source "$HERE/wine_checks.sh"

#==============================================================================
# Screenshots and pixels (window-relative)

take_shot() {
    qf_shot
    shot=$QF_SHOT
}

# lib.sh's helpers read the window's client area as QF_WX, QF_WY, QF_WW, QF_WH;
# here it is WX, WY, WW, WH (from X or from Windows), as last read.
with_window() { QF_WX=${WX:-0} QF_WY=${WY:-0} QF_WW=${WW:-0} QF_WH=${WH:-0} "$@"; }
pixel() { with_window qf_pixel "$@"; }
near() { qf_near "$@"; }
blend() { qf_blend "$@"; }
GREY_ROW=$QF_GREY_ROW
GREY_ROW_HOVERED=$(blend "$TEXT_MUTED" 0.5)
BLUE_ROW=$QF_BLUE_ROW
ORANGE_ROW=$QF_ORANGE_ROW

# u F: F layout units (a hundredth of the window's width) in whole pixels.
u() { with_window qf_u "$1"; }

# row_fills_are "R G B" "R G B" "R G B": a fresh screenshot shows these fills
# on the format rows, VST3 0, CLAP 1, AAX 2.
last_rows=
row_fills_are() {
    local want=("$@") i got ok=0
    take_shot
    last_rows=
    for i in 0 1 2; do
        with_window qf_row_fill_point "$i"
        got=$(pixel "$QF_PX" "$QF_PY")
        last_rows+="${got:-unreadable}; "
        near "${got:-0 0 0}" "${want[i]}" 6 || ok=1
    done
    return $ok
}

# selection_is 0|1 0|1 0|1: which rows a fresh screenshot shows outlined.
selection_is() {
    local want=("$@") i
    take_shot
    for i in 0 1 2; do
        if [ "${want[i]}" = 1 ]; then
            with_window qf_row_outlined "$i" || return 1
        else
            with_window qf_row_not_outlined "$i" || return 1
        fi
    done
}

# The success state: the big icon drawn in green (the result line above it,
# naming two formats, lies where a row's fill was).
success_shown() {
    take_shot
    with_window qf_end_icon_is "$QF_GREEN"
}

#==============================================================================
# The programs

start_display() {
    local displayfd="$ROOT/display"
    Xvfb -displayfd 3 -screen 0 "${1:-1280x1024}x24" -nolisten tcp -noreset 3>"$displayfd" >"$ROOT/xvfb.log" 2>&1 &
    xvfb_pid=$!
    poll 15 grep -q '[0-9]' "$displayfd" || return 1
    export DISPLAY=":$(tr -dc '0-9' <"$displayfd")"
    poll 15 xdotool getmouselocation >/dev/null 2>&1
}

# The window: WIN (an X window id), its client area's position and size WX,
# WY, WW, WH on the screen, and for the Windows build the helper that asks
# Windows for them. For the Linux build, the X window is the client area.
WINDOWS_APP=0

find_window() {
    win=$(xdotool search --onlyvisible --name '^qf_installer$' 2>/dev/null | head -n 1)
    [ -n "$win" ] || return 1
    if [ "$WINDOWS_APP" -eq 1 ]; then
        local geometry
        geometry=$(wine "$HELPER" find 2>/dev/null | tr -d '\r') || return 1
        read -r WW WH WX WY <<<"$(tr 'x+' '  ' <<<"$geometry")"
    else
        local X Y WIDTH HEIGHT SCREEN WINDOW
        eval "$(xdotool getwindowgeometry --shell "$win" 2>/dev/null)" || return 1
        WX=$X WY=$Y WW=$WIDTH WH=$HEIGHT
    fi
    [ "${WW:-0}" -ge 128 ]
}

app_alive() { kill -0 "$app_pid" 2>/dev/null; }
app_gone() { ! app_alive; }

# The screen is painted once its blue top bar shows (the window may still be
# moving into place, so its position is read again each time).
painted() {
    find_window || return 1
    take_shot
    local got
    got=$(pixel "$(u 50)" 1)
    near "${got:-0 0 0}" "$BLUE" 2
}

# start_app [wine] EXECUTABLE: starts a build of the installer and waits for
# its window to be shown and painted.
start_app() {
    WINDOWS_APP=0
    [ "$1" = wine ] && WINDOWS_APP=1
    "$@" >>"$ROOT/$LOG_NAME.log" 2>&1 &
    app_pid=$!
    if ! poll "$POLL_SECONDS" painted; then
        if app_gone; then
            fail "the installer exited at start"
        elif [ -z "$win" ]; then
            fail "no window titled qf_installer appeared"
        else
            fail "the window was not painted"
        fi
        return 1
    fi
}

# Closes the window as its title bar's close button would, and waits for the
# process to end by itself.
quit_app() {
    if [ "$WINDOWS_APP" -eq 1 ]; then
        wine "$HELPER" close >>"$ROOT/$LOG_NAME.log" 2>&1
    else
        "$PYTHON" "$SOURCE_DIR/tests/e2e/close_window.py" "$win" 2>>"$ROOT/$LOG_NAME.log"
    fi
    if ! poll "$POLL_SECONDS" app_gone; then
        fail "the installer did not quit when its window was closed"
        kill -9 "$app_pid" 2>/dev/null
    fi
    wait "$app_pid" 2>/dev/null
    app_pid=
}

# click_u X Y W H: clicks the middle of a rectangle given in layout units.
click_u() {
    xdotool mousemove $((WX + $(u "$(awk -v a="$1" -v b="$3" 'BEGIN { print a + b / 2 }')"))) \
        $((WY + $(u "$(awk -v a="$2" -v b="$4" 'BEGIN { print a + b / 2 }')"))) click 1
}

# Clear of every button, so no hover highlight changes a row's fill.
move_away() { xdotool mousemove $((WX + $(u 70))) $((WY + $(u 61))); }

# crop_u X Y W H FILE: the fresh screenshot's rectangle in layout units, saved.
crop_u() {
    "$CONVERT" "$shot" -crop "$(u "$3")x$(u "$4")+$((WX + $(u "$1")))+$((WY + $(u "$2")))" +repage "$5"
}

# differs_from BEFORE.png X Y W H: the rectangle (layout units) of a fresh
# screenshot differs from BEFORE.png in more than a few anti-aliased pixels.
differs_from() {
    take_shot
    crop_u "$2" "$3" "$4" "$5" "$ROOT/region-now.png"
    local n
    n=$("$COMPARE" -metric AE -fuzz 10% "$1" "$ROOT/region-now.png" null: 2>&1 | sed 's/[^0-9].*//')
    [ "${n:-0}" -gt 40 ]
}

# The word under the INSTALL box (INSTALL, or UNINSTALL under Shift).
WORD_AREA="80 84 20 4"
word_changed() { differs_from "$ROOT/word-install.png" $WORD_AREA; }
word_back() { ! word_changed; }

# row_fill_is ROW "R G B": a fresh screenshot shows that fill on the row.
row_fill_is() {
    take_shot
    with_window qf_row_is "$1" "$2" 6
}

# An overlay panel covers the whole screen, the blue top bar too.
panel_open() { take_shot; near "$(pixel "$(u 50)" 1)" "$BACKGROUND" 6; }
panel_closed() { take_shot; near "$(pixel "$(u 50)" 1)" "$BLUE" 2; }

# The release notes' view.
NOTES_AREA="4 12 92 80"
notes_moved() { differs_from "$ROOT/notes-top.png" $NOTES_AREA; }

# keep_window NAME: the window of a fresh screenshot, in OUTPUT_DIR.
keep_window() {
    take_shot
    with_window qf_crop_window "$OUT/$1"
}

#==============================================================================
# 1. The resources, read back from the file.

begin_check "manifest, version block and icon groups read back from the executable"
if ! "$PYTHON" "$HERE/pe_resources.py" "$WIN_EXE" >"$ROOT/resources.txt" 2>&1; then
    fail "could not read the resources: $(tail -n 1 "$ROOT/resources.txt")"
elif ! diff -u "$HERE/expected_resources.txt" "$ROOT/resources.txt" >"$ROOT/resources.diff"; then
    cp "$ROOT/resources.diff" "$OUT/"
    fail "the resources differ from tests/windows/expected_resources.txt (see resources.diff)"
fi
end_check

begin_check "the version line names the platform the executable was built for"
if ! grep -a -q -F " for Windows" "$WIN_EXE"; then
    fail "the executable holds no \" for Windows\""
elif grep -a -q -E " for (Linux|macOS)" "$WIN_EXE"; then
    fail "the executable names another platform"
fi
end_check

#==============================================================================
# The display, the Linux build's rendering of the same screen, and the prefix.

begin_check "a private display, a fresh Wine prefix and the Linux build's rendering to compare with"
start_display || fail "Xvfb did not start"
"$PYTHON" "$SOURCE_DIR/tests/e2e/close_window.py" --intern 2>/dev/null
HELPER="$ROOT/wine_helper.exe"
x86_64-w64-mingw32-gcc-posix -O2 -Wall -Wextra -static -o "$HELPER" "$HERE/wine_helper.c" 2>"$ROOT/helper.log" ||
    fail "could not build the window helper: $(head -n 1 "$ROOT/helper.log")"
if [ "$check_ok" -eq 1 ]; then
    timeout 300 wineboot -i >"$ROOT/wineboot.log" 2>&1 || fail "wineboot did not finish"
    poll 60 test -d "$COMMON_FILES" || fail "the prefix has no Common Files folder"
    # Wine then frames its windows itself, as Windows does, instead of waiting
    # for a window manager that this display does not have (without one, every
    # hidden window costs two seconds at quit).
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >>"$ROOT/wineboot.log" 2>&1 ||
        fail "could not set up the prefix's X11 driver"
fi
[ "$check_ok" -eq 1 ] || { end_check; finish; }

# The Linux build, in its own temporary home, shows the same screen.
LOG_NAME=linux
if start_app "$LINUX_EXE"; then
    move_away
    take_shot
    "$CONVERT" "$shot" -crop "${WW}x${WH}+${WX}+${WY}" +repage "$ROOT/linux.png"
    linux_size="${WW}x${WH}"
    quit_app
fi
end_check
linux_ok=$check_ok

begin_check "JUCE's PNG and JPEG paths end in the stand-ins, with nothing decoded or encoded"
if ! timeout 60 wine "$STANDINS_EXE" >"$ROOT/standins.log" 2>&1; then
    cp "$ROOT/standins.log" "$OUT/"
    first=$(grep -E '^FAIL' "$ROOT/standins.log" | head -n 1)
    fail "${first:-the check program did not finish (see standins.log)}"
fi
sed 's/^/   /' "$ROOT/standins.log" | grep -v 'passed,' >&2
end_check

# A bundle of an older release, placed before the installer first starts.
AAX_FOLDER="$COMMON_FILES/Avid/Audio/Plug-Ins"
mkdir -p "$AAX_FOLDER/Fernwick4.aaxplugin/Contents/x64"
cp "$SOURCE_DIR/tests/fixtures/pe/version_4_1_0_0.dll" "$AAX_FOLDER/Fernwick4.aaxplugin/Contents/x64/Fernwick4.aaxplugin"

# A stray script.sh in the system temporary folder, which the installer removes at quit.
temp_windows=$(wine "$HELPER" temp 2>/dev/null | tr -d '\r')
stray_script=
if [ -n "$temp_windows" ]; then
    temp_folder="$DRIVE_C/$(sed -e 's/^[A-Za-z]:\\//' -e 's/\\/\//g' -e 's/\/$//' <<<"$temp_windows")"
    mkdir -p "$temp_folder"
    stray_script="$temp_folder/script.sh"
    echo 'echo left behind' >"$stray_script"
fi

#==============================================================================
# 2. First start.

LOG_NAME=wine
begin_check "the Windows build shows a window titled qf_installer"
start_app wine "$WIN_EXE"
end_check
running=$check_ok

begin_check "its title, a format name and the whole screen drawn like the Linux build draws them"
if [ "$linux_ok" -ne 1 ]; then
    fail "the Linux build did not show its window"
elif [ "$running" -ne 1 ]; then
    fail "the Windows build is not running"
elif [ "${WW}x${WH}" != "$linux_size" ]; then
    fail "the window is ${WW}x${WH}, the Linux build's $linux_size"
else
    move_away
    take_shot
    "$CONVERT" "$shot" -crop "${WW}x${WH}+${WX}+${WY}" +repage "$ROOT/wine.png"
    # The title's line and the VST3 row's name, in layout units.
    for region in "title 3 8 82 7.5" "format 15 31 12 3.5"; do
        read -r name x y w h <<<"$region"
        if ! "$PYTHON" "$HERE/compare_text.py" "$ROOT/wine.png" "$ROOT/linux.png" "$(u "$x")" "$(u "$y")" "$(u "$w")" "$(u "$h")" "$name" >>"$ROOT/compare.log" 2>&1; then
            fail "$(tail -n 1 "$ROOT/compare.log")"
        fi
    done
    # The whole screen but the AAX row, whose bundle only the Windows run has,
    # and the platform the version line names ("for Windows", "for Linux").
    if ! "$PYTHON" "$HERE/compare_screens.py" "$ROOT/wine.png" "$ROOT/linux.png" \
        "$(u 3)" "$(u 41)" "$(u 47)" "$(u 12)" "$(u 18.5)" "$(u 16)" "$(u 60)" "$(u 4.5)" >>"$ROOT/compare.log" 2>&1; then
        fail "$(tail -n 1 "$ROOT/compare.log")"
    fi
    if [ "$check_ok" -ne 1 ]; then
        cp "$ROOT/wine.png" "$OUT/wine-window.png"
        cp "$ROOT/linux.png" "$OUT/linux-window.png"
        cp "$ROOT/compare.log" "$OUT/"
    fi
    sed 's/^/   /' "$ROOT/compare.log" >&2
fi
end_check

begin_check "the settings file in C:\\ProgramData\\Quillfen is the Windows golden file"
settings="$DRIVE_C/ProgramData/Quillfen/TollvanderwickSettings.txt"
golden="$SOURCE_DIR/tests/unit/golden/settings_windows.txt"
if ! poll "$POLL_SECONDS" test -f "$settings"; then
    fail "no settings file appeared"
elif ! cmp "$golden" "$settings" >"$ROOT/settings.cmp" 2>&1; then
    cp "$settings" "$OUT/TollvanderwickSettings.txt"
    fail "it differs from the golden file: $(head -n 1 "$ROOT/settings.cmp")"
fi
end_check

begin_check "the 4.1.0.0 AAX bundle gives an orange row, VST3 and CLAP grey ones"
if [ "$running" -ne 1 ]; then
    fail "the Windows build is not running"
elif ! poll "$POLL_SECONDS" row_fills_are "$GREY_ROW" "$GREY_ROW" "$ORANGE_ROW"; then
    fail "row fills are $last_rows expected grey $GREY_ROW, grey, orange $ORANGE_ROW"
fi
end_check

begin_check "changes reach the screen by themselves: hover, Shift, the release notes opened, scrolled and closed"
if [ "$running" -ne 1 ]; then
    fail "the Windows build is not running"
else
    xdotool mousemove $((WX + $(u 20))) $((WY + $(u 35)))
    poll "$POLL_SECONDS" row_fill_is 0 "$GREY_ROW_HOVERED" || fail "no hover fill on the VST3 row"
    move_away
    poll "$POLL_SECONDS" row_fill_is 0 "$GREY_ROW" || fail "the hover fill stayed after the mouse left"

    # Keys go to the window with the keyboard focus, which on a desktop the
    # window manager gives it; this display has none, so xdotool does.
    xdotool windowfocus "$win" 2>/dev/null
    take_shot
    crop_u $WORD_AREA "$ROOT/word-install.png"
    xdotool keydown shift
    poll "$POLL_SECONDS" word_changed || fail "no UNINSTALL under Shift"
    xdotool keyup shift
    poll "$POLL_SECONDS" word_back || fail "UNINSTALL stayed after Shift was let go"

    click_u 38 79 16 4 # CHANGES
    if poll "$POLL_SECONDS" panel_open; then
        sleep 0.5 # the first look at the notes, not a half-painted one
        take_shot
        crop_u $NOTES_AREA "$ROOT/notes-top.png"
        xdotool mousemove $((WX + $(u 50))) $((WY + $(u 50))) click 5 click 5 click 5
        poll "$POLL_SECONDS" notes_moved || fail "the release notes did not scroll on the screen"
        click_u 88 1.5 8 8 # the close control
        poll "$POLL_SECONDS" panel_closed || fail "the release notes stayed on the screen after closing"
    else
        fail "the release notes did not open on the screen"
    fi
fi
end_check

begin_check "VST3 and CLAP selected and installed land in Common Files as the archives' trees"
if [ "$running" -ne 1 ]; then
    fail "the Windows build is not running"
else
    # The existing AAX bundle starts selected: deselect it, select the other two.
    poll "$POLL_SECONDS" selection_is 0 0 1 || fail "AAX did not start selected alone"
    click_u 4 42 45 10
    click_u 4 30 45 10
    click_u 51 30 45 10
    move_away
    poll "$POLL_SECONDS" selection_is 1 1 0 || fail "the selection is not VST3 and CLAP"
    keep_window wine-after-click.png
    if [ "$check_ok" -eq 1 ]; then
        click_u 86 73.5 10 10
        move_away
        poll "$POLL_SECONDS" success_shown || fail "no success state after INSTALL"
        keep_window wine-after-pass.png
    fi
    for pair in "vst3 VST3" "clap CLAP"; do
        read -r archive folder <<<"$pair"
        "$PYTHON" "$HERE/tree_matches_archive.py" "$SOURCE_DIR/resources/$archive.zip" "$COMMON_FILES/$folder" >>"$ROOT/trees.log" 2>&1 ||
            fail "$folder: $(tail -n 1 "$ROOT/trees.log")"
    done
    cmp -s "$SOURCE_DIR/tests/fixtures/pe/version_4_1_0_0.dll" "$AAX_FOLDER/Fernwick4.aaxplugin/Contents/x64/Fernwick4.aaxplugin" ||
        fail "the deselected AAX bundle was changed"
    quit_app
fi
end_check

begin_check "the stray script.sh in the system temporary folder is gone after quitting"
if [ -z "$stray_script" ]; then
    fail "Windows named no temporary folder"
elif [ "$running" -ne 1 ]; then
    fail "the Windows build did not run"
elif [ -e "$stray_script" ]; then
    fail "$temp_windows""script.sh is still there"
fi
end_check

#==============================================================================
# 3. After a restart.

begin_check "after a restart the VST3 and CLAP rows are blue, AAX still orange"
start_app wine "$WIN_EXE"
if [ "$check_ok" -eq 1 ]; then
    move_away
    poll "$POLL_SECONDS" row_fills_are "$BLUE_ROW" "$BLUE_ROW" "$ORANGE_ROW" ||
        fail "row fills are $last_rows expected blue $BLUE_ROW, blue, orange $ORANGE_ROW"
    quit_app
fi
end_check

#==============================================================================
# 4. A prefix as a user has it: fresh, nothing placed beforehand, all three
# formats installed and found again after a restart.

begin_check "in a fresh prefix all three formats installed are blue after a restart"
timeout 20 wineserver -k 2>/dev/null
export WINEPREFIX="$ROOT/user-prefix"
DRIVE_C="$WINEPREFIX/drive_c"
COMMON_FILES="$DRIVE_C/Program Files/Common Files"
LOG_NAME=user
if ! timeout 300 wineboot -i >"$ROOT/user-wineboot.log" 2>&1 || ! poll 60 test -d "$COMMON_FILES" ||
    ! wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >>"$ROOT/user-wineboot.log" 2>&1; then
    fail "the second prefix did not boot"
elif start_app wine "$WIN_EXE"; then
    move_away
    poll "$POLL_SECONDS" row_fills_are "$GREY_ROW" "$GREY_ROW" "$GREY_ROW" ||
        fail "row fills are $last_rows expected three grey $GREY_ROW"
    click_u 77 22 19 5 # SELECT ALL
    move_away
    poll "$POLL_SECONDS" selection_is 1 1 1 || fail "SELECT ALL did not select all three"
    if [ "$check_ok" -eq 1 ]; then
        click_u 86 73.5 10 10
        move_away
        poll "$POLL_SECONDS" success_shown || fail "no success state after INSTALL"
    fi
    for pair in "vst3 VST3" "clap CLAP" "aax Avid/Audio/Plug-Ins"; do
        read -r archive folder <<<"$pair"
        "$PYTHON" "$HERE/tree_matches_archive.py" "$SOURCE_DIR/resources/$archive.zip" "$COMMON_FILES/$folder" >>"$ROOT/trees.log" 2>&1 ||
            fail "$folder: $(tail -n 1 "$ROOT/trees.log")"
    done
    [ -f "$DRIVE_C/ProgramData/Quillfen/TollvanderwickSettings.txt" ] || fail "no settings file in the prefix's C:\ProgramData\Quillfen"
    quit_app
    if [ "$check_ok" -eq 1 ] && start_app wine "$WIN_EXE"; then
        move_away
        poll "$POLL_SECONDS" row_fills_are "$BLUE_ROW" "$BLUE_ROW" "$BLUE_ROW" ||
            fail "row fills are $last_rows expected three blue $BLUE_ROW"
        quit_app
    fi
fi
end_check

#==============================================================================
# 5. The high-contrast palette, in the same prefix: the setting switched on in
# the prefix's registry as Windows stores it. Wine 8.0 answers
# SPI_GETHIGHCONTRAST with the setting off whatever the registry holds, so the
# program is also given QF_HIGH_CONTRAST=1, which it honours on every system.

begin_check "with high contrast on, the screen is painted in the high-contrast palette"
wine reg add 'HKCU\Control Panel\Accessibility\HighContrast' /v Flags /t REG_SZ /d 127 /f >>"$ROOT/user-wineboot.log" 2>&1 ||
    fail "could not switch high contrast on in the registry"
export QF_HIGH_CONTRAST=1
if [ "$check_ok" -eq 1 ] && start_app wine "$WIN_EXE"; then
    move_away
    black_background() { take_shot; near "$(pixel "$(u 50)" "$(u 62)")" "$HIGH_CONTRAST_BACKGROUND" 2; }
    poll "$POLL_SECONDS" black_background || fail "the background is $(pixel "$(u 50)" "$(u 62)"), not the high-contrast black"
    keep_window wine-high-contrast.png
    quit_app
fi
export QF_HIGH_CONTRAST=0
end_check

#==============================================================================
# 6. Wine's default managed windows, under a window manager that honours size
# hints: every resize ends square and whole, with Windows and X agreeing.

# managed_geometry: X's client window (XX, XY, XW, XH, from xwininfo, which
# reads it where the window manager put it) and Windows's client size (WW, WH).
managed_geometry() {
    local geometry
    geometry=$(qf_client_geometry "$win") || return 1
    read -r XX XY XW XH <<<"$geometry"
    geometry=$(wine "$HELPER" find 2>/dev/null | tr -d '\r') || return 1
    read -r WW WH _ _ <<<"$(tr 'x+' '  ' <<<"$geometry")"
    # The screen: the largest square centred in the client.
    SIDE=$((XW < XH ? XW : XH))
    SX=$((XX + (XW - SIDE) / 2))
    SY=$((XY + (XH - SIDE) / 2))
    read -r -a FRAME <<<"$(qf_frame_extents "$win")"
}

# The INSTALL box's fill, in the screen's units, inside the display.
install_on_screen() {
    local x=$((SX + SIDE * 91 / 100)) y=$((SY + SIDE * 83 / 100)) got
    [ $((SY + SIDE)) -le "$SCREEN_H" ] && [ $((SX + SIDE)) -le "$SCREEN_W" ] || return 1
    take_shot
    got=$(QF_WX=0 QF_WY=0 qf_pixel "$x" "$y")
    near "${got:-0 0 0}" "$(blend "$TEXT_MUTED" 0.5)" 6
}

# Windows and X agree, the client is square within a pixel, INSTALL shows.
settled_whole() {
    managed_geometry || return 1
    last_geometry="X ${XW}x${XH}+${XX}+${XY}, Windows ${WW}x${WH}"
    [ "$WW" = "$XW" ] && [ "$WH" = "$XH" ] && [ $((XW - XH)) -le 1 ] && [ $((XH - XW)) -le 1 ] && install_on_screen
}

# Agreed and whole, not necessarily square (maximised).
agreed_whole() {
    managed_geometry || return 1
    last_geometry="X ${XW}x${XH}+${XX}+${XY}, Windows ${WW}x${WH}"
    [ "$WW" = "$XW" ] && [ "$WH" = "$XH" ] && install_on_screen
}

# resize_case NAME ACTION...: runs the action, then waits for the window to settle.
resize_case() {
    local name=$1
    shift
    begin_check "managed window: $name ends square, whole and agreed"
    if [ "$running" -ne 1 ] || ! managed_geometry; then
        fail "the Windows build is not running"
    else
        "$@"
        move_away_managed
        if poll "$POLL_SECONDS" settled_whole; then
            log "   $last_geometry"
        else
            fail "$last_geometry"
        fi
    fi
    end_check
}

move_away_managed() { xdotool mousemove 5 $((SCREEN_H - 5)); }
grip_to() { qf_drag $((SX + SIDE - 3)) $((SY + SIDE - 3)) $(($1 - SIDE)) $(($1 - SIDE)); }
right_edge_wider() { qf_drag $((XX + XW + FRAME[1] - 1)) $((XY + XH / 2)) "$1" 0; }
bottom_edge_taller() { qf_drag $((XX + XW / 2)) $((XY + XH + FRAME[3] / 2)) 0 "$1"; }
title_double_click() { xdotool mousemove $((XX + XW / 2)) $((XY - FRAME[2] / 2)) click --repeat 2 --delay 80 1; }
maximise_and_restore() {
    title_double_click
    if poll "$POLL_SECONDS" maximised_whole; then
        log "   maximised: $last_geometry"
    else
        fail "maximised: $last_geometry"
    fi
    title_double_click
}
maximised_whole() { agreed_whole && [ "$XW" -ge $((SCREEN_W - 10)) ]; }

SCREEN_W=1280
SCREEN_H=1024
begin_check "a window manager that honours size hints, and Wine's default managed windows"
timeout 20 wineserver -k 2>/dev/null
qf_openbox "$ROOT/openbox.log" || fail "openbox did not start"
wm_pid=$QF_WM_PID
wine reg delete 'HKCU\Software\Wine\X11 Driver' /v Managed /f >>"$ROOT/user-wineboot.log" 2>&1 ||
    fail "could not give the prefix back its managed windows"
end_check

LOG_NAME=managed
running=0
begin_check "the Windows build shows its window under the window manager"
start_app wine "$WIN_EXE" && running=1
end_check

# The grip first to 900, with the window near the top, so the corner stays on the screen.
xdotool windowmove "$win" 100 40 2>/dev/null
moved_up() { managed_geometry && [ "$XY" -le 80 ]; }
poll "$POLL_SECONDS" moved_up || log "   the window stayed at $XX,$XY"
resize_case "the grip to about 900" grip_to 900
resize_case "the grip to about 300" grip_to 300
resize_case "the frame's right edge 150 wider" right_edge_wider 150
resize_case "the frame's bottom edge 150 taller" bottom_edge_taller 150
resize_case "xdotool windowsize 750 x 600" xdotool windowsize "$win" 750 600
resize_case "a maximise, the screen whole, and a restore" maximise_and_restore
[ "$running" -eq 1 ] && quit_app

#==============================================================================
# 7. 192 DPI on a 1920 x 1080 screen: the window fits, drawn at twice the pixels.

begin_check "at 192 DPI on a 1920 x 1080 screen the whole window is on the screen, drawn at twice the pixels"
timeout 20 wineserver -k 2>/dev/null
kill "$wm_pid" 2>/dev/null
wait "$wm_pid" 2>/dev/null
kill "$xvfb_pid" 2>/dev/null
wait "$xvfb_pid" 2>/dev/null
xvfb_pid=
wm_pid=
if ! start_display 1920x1080; then
    fail "Xvfb did not start at 1920 x 1080"
else
    qf_openbox "$ROOT/openbox.log" || fail "openbox did not start"
    wm_pid=$QF_WM_PID
    SCREEN_W=1920
    SCREEN_H=1080
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 192 /f >>"$ROOT/user-wineboot.log" 2>&1 ||
        fail "could not set the prefix's LogPixels"
    LOG_NAME=dpi
    if [ "$check_ok" -eq 1 ] && start_app wine "$WIN_EXE"; then
        if poll "$POLL_SECONDS" settled_whole; then
            log "   $last_geometry, frame ${FRAME[*]}"
            [ $((XY - FRAME[2])) -ge 0 ] && [ $((XY + XH + FRAME[3])) -le "$SCREEN_H" ] ||
                fail "the frame leaves the screen: $last_geometry, frame ${FRAME[*]}"
            # 96 DPI would give at most 600 pixels; twice the pixels means JUCE draws at scale 2.
            [ "$XW" -gt 600 ] || fail "the window is ${XW} pixels wide: not drawn at 192 DPI"
        else
            fail "$last_geometry"
        fi
        quit_app
    fi
fi
end_check

finish
