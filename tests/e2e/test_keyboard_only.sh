#!/usr/bin/env bash
# The keyboard alone (one click, on the notes): the screen holds the focus at start and shows
# no ring; Tab reaches VST3 and draws the ring, Space selects it, Return on
# INSTALL installs it and the line under SUCCESS! names it; Tab reaches
# CHANGES, Return opens the release notes, Page Down scrolls them, a click on
# them hides the ring, and Escape closes them again.
source "$(dirname "$0")/lib.sh"
qf_begin "$1" "$2"

vst3="$HOME/.vst3"
product=$(qf_product_constant productName | tr '_' ' ')
light="245 245 245"

# The ring around VST3's row lies 0.6u above its top edge, 30u.
ring_top_point() { QF_PX=$(qf_u 26); QF_PY=$(qf_u 29.4); }
vst3_ringed() { ring_top_point; qf_pixel_is "$QF_PX" "$QF_PY" "$light" 40; }
vst3_not_ringed() { ring_top_point; qf_pixel_is "$QF_PX" "$QF_PY" "$QF_BACKGROUND" 2; }
vst3_ringed_and_selected() { vst3_ringed && qf_row_outlined 0; }

# The line under SUCCESS! in (4u, 32u, 92u, 6u), in the muted text colour.
result_line_shown() {
    local n
    n=$(qf_count_colour "$(qf_u 4)" "$(qf_u 32)" "$(qf_u 92)" "$(qf_u 6)" "$QF_TEXT_MUTED" 30)
    QF_LAST_CHECK="$n pixels of the result line"
    [ "$n" -gt 20 ] && qf_success_state
}

text_digest() { qf_region_digest "$(qf_u 4)" "$(qf_u 12)" "$(qf_u 92)" "$(qf_u 80)"; }
notes_shown() {
    qf_panel_shown || return 1
    local n
    n=$(qf_count_ink "$(qf_u 4)" "$(qf_u 12)" "$(qf_u 92)" "$(qf_u 80)")
    QF_LAST_CHECK="$n pixels of text"
    [ "$n" -gt 2000 ]
}
notes_scrolled() { notes_shown && [ "$(text_digest)" != "$1" ] || { QF_LAST_CHECK="the notes have not moved"; return 1; }; }

keys() { xdotool key --delay 60 "$@"; }

#==============================================================================
qf_step "at start the screen holds the focus and no ring shows"
qf_app_start
xdotool windowfocus --sync "$QF_WIN" 2>/dev/null || xdotool windowfocus "$QF_WIN"
qf_wait "VST3 shows no ring" vst3_not_ringed

qf_step "Tab reaches VST3 and rings it; Space selects it"
keys Tab
qf_wait "VST3 has the focus ring" vst3_ringed
keys space
qf_wait "VST3 is selected and still ringed" vst3_ringed_and_selected

qf_step "Tab to INSTALL, Return installs VST3, and the line under SUCCESS! says so"
keys Tab Tab Tab Tab Return
qf_wait "the success state with its result line is shown" result_line_shown
qf_wait_true "the bundle exists" test -d "$vst3/$product.vst3"
qf_bundle_matches_archive "$QF_PRODUCT_FILES_DIR/vst3.zip" "$vst3" || qf_fail "the installed tree is not the archive's"

qf_step "Tab to CHANGES, Return opens the release notes, Page Down scrolls them"
# INSTALL went with the rows, so the screen holds the focus again: EULA is next.
keys Tab Tab Tab Tab Tab Tab Return
qf_wait "the release notes are shown" notes_shown
if qf_notes_scroll; then
    top=$(text_digest)
    keys Next Next
    qf_wait "the notes have scrolled down" notes_scrolled "$top"
else
    qf_skip "this product's release notes are too short to scroll"
fi

qf_step "a click on the notes hides the focus ring around them; Tab brings it back"
# The ring around the notes, (4u, 12u, 92u, 80u), lies 0.6u above their top edge.
notes_ringed() { qf_pixel_is "$(qf_u 50)" "$(qf_u 11.4)" "$light" 40; }
notes_not_ringed() { qf_pixel_is "$(qf_u 50)" "$(qf_u 11.4)" "$QF_BACKGROUND" 2; }
qf_wait "the notes have the focus ring" notes_ringed
qf_click_u 30 40 10 10
qf_wait "the ring has gone at the click" notes_not_ringed
keys Tab Tab
qf_wait "Tab round the panel rings the notes again" notes_ringed

qf_step "Escape closes the release notes"
keys Escape
qf_wait "the screen is back" qf_screen_shown

qf_app_quit
qf_log "all steps passed"
