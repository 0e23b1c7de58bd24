#!/usr/bin/env bash
# The keyboard alone through the folder dialog: SETTINGS, Tab to BROWSE,
# Return. However the dialog ends (cancelled, a folder chosen, or the
# framework's own dialog where no native one exists), and even when the window
# is focused again only afterwards, as a window manager does, the focus is on
# that BROWSE; Tab never reaches the screen's controls under the panel, so
# Tab x5 and Return, which from the screen would reach INSTALL, closes the
# panel and installs nothing.
source "$(dirname "$0")/lib.sh"
qf_begin "$1" "$2"

vst3="$HOME/.vst3"
light="245 245 245"
chosen="$QF_ROOT/chosen/VST3 plug-ins"
mkdir -p "$chosen"

keys() { xdotool key --delay 60 "$@"; }

# The ring around BROWSE of the first row, (80u, 16u, 16u, 5u), lies 0.6u above its top edge.
browse_ringed() { qf_pixel_is "$(qf_u 88)" "$(qf_u 15.4)" "$light" 40; }
# SETTINGS, (38u, 74u, 16u, 4u), likewise.
settings_ringed() { qf_pixel_is "$(qf_u 46)" "$(qf_u 73.4)" "$light" 40; }

# Takes the X focus away from the window and gives it back, as a window
# manager does around a dialog of another program.
refocus_window() {
    sleep 0.5 # the framework looks for the dialog's end every 100 ms
    local root
    root=$(xwininfo -root | awk '/Window id:/ { print $4 }')
    xdotool windowfocus "$root" 2>/dev/null
    sleep 0.3
    xdotool windowfocus --sync "$QF_WIN" 2>/dev/null || xdotool windowfocus "$QF_WIN"
}

dialog_calls() { [ -f "$QF_E2E_STANDINS/zenity.log" ] && grep -cx -- '--directory' "$QF_E2E_STANDINS/zenity.log" || echo 0; }
dialog_called() { [ "$(dialog_calls)" -ge "$1" ]; }

nothing_installed() {
    [ ! -e "$vst3" ] || { QF_LAST_CHECK="$vst3 exists"; return 1; }
    qf_screen_shown
}

# From the screen at start: VST3 selected, then SETTINGS opened and BROWSE of VST3 focused.
open_settings_on_browse() {
    xdotool windowfocus --sync "$QF_WIN" 2>/dev/null || xdotool windowfocus "$QF_WIN"
    keys Tab space Tab Tab Tab Tab Tab Tab Tab
    qf_wait "SETTINGS has the focus ring" settings_ringed
    keys Return
    qf_wait "the settings panel is shown" qf_panel_shown
    keys Tab
    qf_wait "BROWSE has the focus ring" browse_ringed
}

#==============================================================================
qf_step "the dialog cancelled: the focus is back on BROWSE, also after the window is focused again"
qf_app_start
qf_wait_true "the default settings file is written" test -f "$QF_SETTINGS_FILE"
cp "$QF_SETTINGS_FILE" "$QF_ROOT/settings-before.txt"
open_settings_on_browse
keys Return
qf_wait_true "the folder dialog was asked for a folder" dialog_called 1
refocus_window
qf_wait "BROWSE has the focus ring again" browse_ringed
cmp -s "$QF_ROOT/settings-before.txt" "$QF_SETTINGS_FILE" || qf_fail "a cancelled dialog changed the settings file"

qf_step "Tab x5 and Return stay in the panel: they reach its X, which closes it, and nothing is installed"
keys Tab Tab Tab Tab Tab Return
qf_wait "the screen is back and nothing was installed" nothing_installed
qf_wait "SETTINGS has the focus again" settings_ringed

qf_step "a folder chosen: it is stored, and the focus is back on BROWSE"
printf '%s\n' "$chosen" >"$QF_E2E_STANDINS/zenity-answer"
keys Return
qf_wait "the settings panel is shown" qf_panel_shown
keys Tab Return
qf_wait_true "the folder dialog was asked again" dialog_called 2
qf_wait_true "the settings file names the chosen folder" grep -qF "VST3_Path=\"$chosen\"" "$QF_SETTINGS_FILE"
refocus_window
qf_wait "BROWSE has the focus ring again" browse_ringed
keys Escape
qf_wait "the screen is back" qf_screen_shown
qf_app_quit

qf_step "no native dialog on PATH: the framework's dialog, closed with Escape, stores nothing and gives the focus back"
rm -f "$QF_E2E_STANDINS/zenity-answer"
cp "$QF_SETTINGS_FILE" "$QF_ROOT/settings-before.txt"
# Only `which`, with which the framework looks for zenity and kdialog.
mkdir -p "$QF_ROOT/no-dialog"
ln -s "$(command -v which)" "$QF_ROOT/no-dialog/which"
PATH="$QF_ROOT/no-dialog" "$QF_EXE" >>"$QF_ROOT/app.log" 2>&1 &
QF_APP_PID=$!
QF_WIN=
qf_wait "the window is shown and painted" qf_app_painted
open_settings_on_browse
keys Return
# The framework's dialog opens inside the panel: its file list's sides cross
# the blank band between the rows and the explanation, (2u, 36u, 96u, 12u).
fallback_ink() { qf_count_ink "$(qf_u 2)" "$(qf_u 36)" "$(qf_u 96)" "$(qf_u 12)"; }
fallback_shown() { local n; n=$(fallback_ink); QF_LAST_CHECK="$n pixels of the dialog"; [ "$n" -gt 40 ]; }
fallback_gone() { local n; n=$(fallback_ink); QF_LAST_CHECK="$n pixels of the dialog"; [ "$n" -eq 0 ] && qf_panel_shown; }
qf_wait "the framework's folder dialog is shown in the panel" fallback_shown
[ "$(dialog_calls)" -eq 2 ] || qf_fail "the zenity stand-in was run without being on PATH"
# Escape is the dialog's Cancel; it closes the dialog, not the panel under it.
sleep 0.5
keys Escape
qf_wait "the framework's folder dialog has closed, the panel still open" fallback_gone
refocus_window
qf_wait "BROWSE has the focus ring again" browse_ringed
cmp -s "$QF_ROOT/settings-before.txt" "$QF_SETTINGS_FILE" || qf_fail "a cancelled dialog changed the settings file"
keys Tab Tab Tab Tab Tab Return
qf_wait "the screen is back and nothing was installed" nothing_installed

qf_app_quit
qf_log "all steps passed"
