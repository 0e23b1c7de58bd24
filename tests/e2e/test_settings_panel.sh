#!/usr/bin/env bash
# The settings panel: BROWSE runs the native folder dialog, and the folder it
# answers goes into the settings file, with everything else in the file kept,
# and becomes the screen's CLAP destination at once.
source "$(dirname "$0")/lib.sh"
qf_begin "$1" "$2"

chosen="$QF_ROOT/chosen/CLAP plug-ins"
mkdir -p "$chosen"
# A CLAP bundle already waits in the folder to be chosen, so the screen must find it there.
qf_extract_archive "$QF_PRODUCT_FILES_DIR/clap.zip" "$chosen"

# Row i of the panel: the text field at (22u, y, 56u, 5u), BROWSE at (80u, y, 16u, 5u), y = 16u + 6.5u i.
row_y() { awk -v i="$1" 'BEGIN { print 16 + 6.5 * i }'; }
field_digest() { qf_region_digest "$(qf_u 22)" "$(qf_u "$(row_y "$1")")" "$(qf_u 56)" "$(qf_u 5)"; }
field_changed() { [ "$(field_digest "$1")" != "$2" ] || { QF_LAST_CHECK="the field looks as before"; return 1; }; }

settings_panel_shown() {
    qf_panel_shown || return 1
    local i
    # Each BROWSE button's idle fill, left of its word.
    for i in 0 1 2; do
        qf_pixel_is "$(qf_u 80.7)" "$(qf_u "$(awk -v y="$(row_y "$i")" 'BEGIN { print y + 2.5 }')")" "$(qf_blend "$QF_TEXT_MUTED" 0.5)" 4 || return 1
    done
}

settings_file_is() {
    cmp -s "$1" "$QF_SETTINGS_FILE" || { QF_LAST_CHECK="the settings file differs from $(basename "$1")"; return 1; }
}

#==============================================================================
qf_step "SETTINGS opens the settings panel over the screen"
qf_app_start
qf_wait_true "the default settings file is written" test -f "$QF_SETTINGS_FILE"
qf_click_extras SETTINGS
qf_move_away
qf_wait "the settings panel is shown" settings_panel_shown
clap_field_before=$(field_digest 1)

qf_step "BROWSE for CLAP: the dialog's folder is stored in the settings file, all else kept"
printf '%s\n' "$chosen" >"$QF_E2E_STANDINS/zenity-answer"
qf_click_u 80 "$(row_y 1)" 16 5
qf_wait_true "the folder dialog was asked for a folder" grep -qx -- '--directory' "$QF_E2E_STANDINS/zenity.log"
grep -qx -- '--title=Choose the CLAP install folder' "$QF_E2E_STANDINS/zenity.log" ||
    qf_fail "the dialog's title is not 'Choose the CLAP install folder': $(cat "$QF_E2E_STANDINS/zenity.log")"
qf_default_settings_text "$HOME/.vst3" "$chosen" "$HOME/.aax" >"$QF_ROOT/expected-settings.txt"
qf_wait_true "the settings file names the chosen CLAP folder" settings_file_is "$QF_ROOT/expected-settings.txt"
qf_move_away
qf_wait "the CLAP field shows the new folder" field_changed 1 "$clap_field_before"

qf_step "closing the panel with its X brings the screen back, CLAP detected in its new folder"
qf_click_panel_close
qf_move_away
clap_found_there() {
    qf_screen_shown && qf_row_is 1 "$QF_BLUE_ROW" && qf_row_not_outlined 1 && qf_row_is 0 "$QF_GREY_ROW" && qf_row_is 2 "$QF_GREY_ROW"
}
qf_wait "the screen is back with CLAP installed and unselected" clap_found_there

qf_step "the next start reads the chosen folder from the settings file"
qf_app_quit
qf_app_start
qf_move_away
clap_selected_there() { qf_row_is 1 "$QF_BLUE_ROW" && qf_row_outlined 1; }
qf_wait "CLAP starts installed and selected" clap_selected_there
settings_file_is "$QF_ROOT/expected-settings.txt" || qf_fail "the start changed the settings file"

qf_app_quit
qf_log "all steps passed"
