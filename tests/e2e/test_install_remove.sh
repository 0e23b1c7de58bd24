#!/usr/bin/env bash
# The road of one installation, as a user takes it: the first start writes the
# default settings, hover help, selecting VST3 and installing it, then a second
# start that finds it installed and a Shift-click that removes it again.
source "$(dirname "$0")/lib.sh"
qf_begin "$1" "$2"

vst3="$HOME/.vst3"
product=$(qf_product_constant productName | tr '_' ' ')
bundle="$vst3/$product.vst3"

help_line_ink() { qf_count_ink "$(qf_u "$1")" "$(qf_u 90)" "$(qf_u "$2")" "$(qf_u 3)"; }

# The help line's left part is blank for the short version text and inked for a hover text.
help_shows_version() {
    local middle side
    middle=$(help_line_ink 44 12)
    side=$(help_line_ink 4 30)
    QF_LAST_CHECK="help line ink: $middle in the middle, $side at the left"
    [ "$middle" -gt 0 ] && [ "$side" -eq 0 ]
}
help_shows_long_text() {
    local side
    side=$(help_line_ink 4 30)
    QF_LAST_CHECK="help line ink at the left: $side"
    [ "$side" -gt 20 ]
}
help_is_empty() {
    local all
    all=$(help_line_ink 4 92)
    QF_LAST_CHECK="help line ink: $all"
    [ "$all" -eq 0 ]
}

rows_grey_and_unselected() {
    local i
    for i in 0 1 2; do
        qf_row_is "$i" "$QF_GREY_ROW" || return 1
        qf_row_not_outlined "$i" || return 1
    done
}

# The word under the INSTALL box, which Shift turns into UNINSTALL.
install_word_digest() { qf_region_digest "$(qf_u 84)" "$(qf_u 84)" "$(qf_u 14)" "$(qf_u 4)"; }
install_word_changed() {
    [ "$(install_word_digest)" != "$1" ] || { QF_LAST_CHECK="the word under INSTALL did not change"; return 1; }
}

#==============================================================================
qf_step "first start writes the default settings file; nothing selected, every row grey"
[ ! -e "$QF_SETTINGS_FILE" ] || qf_fail "a settings file exists before the first start"
qf_app_start
qf_wait "all three rows are grey and unselected" rows_grey_and_unselected
qf_wait_true "the settings file exists" test -f "$QF_SETTINGS_FILE"
qf_default_settings_text "$HOME/.vst3" "$HOME/.clap" "$HOME/.aax" >"$QF_ROOT/expected-settings.txt"
cmp -s "$QF_ROOT/expected-settings.txt" "$QF_SETTINGS_FILE" || {
    cp "$QF_ROOT/expected-settings.txt" "$QF_OUT/expected-settings.txt"
    cp "$QF_SETTINGS_FILE" "$QF_OUT/actual-settings.txt"
    qf_fail "the default settings file differs from the expected text (both copied to the output folder)"
}
[ ! -e "$vst3" ] && [ ! -e "$HOME/.clap" ] && [ ! -e "$HOME/.aax" ] || qf_fail "the first start created a plug-in folder"
qf_wait "the help line shows the installer version" help_shows_version

qf_step "hovering EULA shows its help; leaving it empties the line"
qf_move_u 12 76
qf_wait "the help line shows the EULA text" help_shows_long_text
qf_move_away
qf_wait "the help line is empty" help_is_empty

qf_step "clicking VST3 draws the yellow outline around its row only"
qf_click_u 4 30 45 10
qf_move_away
vst3_selected_grey() {
    qf_row_outlined 0 && qf_row_is 0 "$QF_GREY_ROW" && qf_row_not_outlined 1 && qf_row_not_outlined 2
}
qf_wait "VST3 alone is outlined, its row still grey" vst3_selected_grey

qf_step "INSTALL puts the whole bundle into the VST3 folder and shows the success state"
qf_click_u 86 73.5 10 10
qf_wait "the success state is shown" qf_success_state
qf_wait_true "the bundle exists" test -d "$bundle"
qf_bundle_matches_archive "$QF_PRODUCT_FILES_DIR/vst3.zip" "$vst3" || qf_fail "the installed tree is not the archive's"
[ ! -e "$HOME/.clap" ] && [ ! -e "$HOME/.aax" ] || qf_fail "an unselected format was installed"

qf_step "closing the window ends the process"
qf_app_quit

qf_step "a second start shows VST3 blue and selected"
qf_app_start
qf_move_away
only_vst3_installed() {
    qf_row_is 0 "$QF_BLUE_ROW" && qf_row_outlined 0 &&
        qf_row_is 1 "$QF_GREY_ROW" && qf_row_not_outlined 1 &&
        qf_row_is 2 "$QF_GREY_ROW" && qf_row_not_outlined 2
}
qf_wait "VST3 is blue and outlined, CLAP and AAX grey and not" only_vst3_installed

qf_step "Shift held while clicking INSTALL removes the bundle and shows the success state"
qf_shot
word_before=$(install_word_digest)
xdotool keydown shift
qf_wait "Shift changes the word under INSTALL" install_word_changed "$word_before"
qf_click_u 86 73.5 10 10
xdotool keyup shift
qf_wait "the success state is shown" qf_success_state
qf_wait_true "the bundle is gone" test ! -e "$bundle"
leftovers=$(find "$vst3" -mindepth 1 2>/dev/null)
[ -z "$leftovers" ] || qf_fail "the VST3 folder still holds: $leftovers"

qf_app_quit
qf_log "all steps passed"
