#!/usr/bin/env bash
# What the screen hands to the system and the information panels: WEBSITE and
# MANUAL give their addresses to the browser, the support panel's mail button
# gives the pre-filled mailto address for this machine and its chat button the
# invitation, and the licence and release-notes panels open, scroll and close.
source "$(dirname "$0")/lib.sh"
qf_begin "$1" "$2"

product=$(qf_product_constant productName | tr '_' ' ')
version=$(qf_product_constant productVersion)
mail_address=$(qf_expected_mail_address "$(qf_product_constant supportEmailAddress)" "$product" "$version")

# qf_hands_over N ADDRESS: the stand-in's Nth address is exactly this one.
hands_over() {
    qf_wait_true "the system has been handed address $1" qf_standin_has_calls "$1"
    local got
    got=$(qf_standin_last_call)
    [ "$got" = "$2" ] || qf_fail "handed over '$got', expected '$2'"
}

# The panels' scrolling text lies in (4u, 12u, 92u, 80u).
text_digest() { qf_region_digest "$(qf_u 4)" "$(qf_u 12)" "$(qf_u 92)" "$(qf_u 80)"; }
text_is() { [ "$(text_digest)" = "$1" ] || { QF_LAST_CHECK="the text area differs"; return 1; }; }
text_is_not() { [ "$(text_digest)" != "$1" ] || { QF_LAST_CHECK="the text area has not changed"; return 1; }; }
text_inked() {
    local n
    n=$(qf_count_ink "$(qf_u 4)" "$(qf_u 12)" "$(qf_u 92)" "$(qf_u 80)")
    QF_LAST_CHECK="$n pixels of text"
    [ "$n" -gt 2000 ]
}
panel_with_text() { qf_panel_shown && text_inked; }

# The support panel: its two buttons' idle fills at (10u, 15u) and (10u, 35u), 10u square.
support_panel_shown() {
    qf_panel_shown || return 1
    local grey
    grey=$(qf_blend "$QF_TEXT_MUTED" 0.5)
    qf_pixel_is "$(qf_u 10.7)" "$(qf_u 15.7)" "$grey" 4 && qf_pixel_is "$(qf_u 10.7)" "$(qf_u 35.7)" "$grey" 4
}

#==============================================================================
qf_step "WEBSITE and MANUAL hand their addresses to the browser"
qf_app_start
qf_click_extras WEBSITE
hands_over 1 "$(qf_product_constant productPageUrl)"
qf_click_extras MANUAL
hands_over 2 "$(qf_product_constant manualUrl)"

qf_step "SUPPORT, then the mail button hands over the pre-filled mail address"
qf_click_extras SUPPORT
qf_move_away
qf_wait "the support panel is shown" support_panel_shown
qf_click_u 10 35 10 10
hands_over 3 "$mail_address"

qf_step "the chat button hands over the invitation; X closes the support panel"
qf_click_u 10 15 10 10
hands_over 4 "$(qf_product_constant chatInviteUrl)"
qf_click_panel_close
qf_move_away
qf_wait "the screen is back" qf_screen_shown

qf_step "EULA opens the licence panel; X closes it"
qf_click_extras EULA
qf_move_away
qf_wait "the licence panel is shown with its text" panel_with_text
qf_click_panel_close
qf_move_away
qf_wait "the screen is back" qf_screen_shown

qf_step "CHANGES opens the release notes, which scroll with the mouse wheel"
qf_click_extras CHANGES
qf_move_away
qf_wait "the release-notes panel is shown with its text" panel_with_text
if qf_notes_scroll; then
    top=$(text_digest)
    qf_move_u 50 50
    xdotool click 5 click 5 click 5
    qf_wait "the notes have scrolled down" text_is_not "$top"
    xdotool click 4 click 4 click 4 click 4 click 4 click 4
    qf_wait "the notes are back at the top" text_is "$top"
else
    qf_skip "this product's release notes are too short to scroll"
fi

qf_step "X closes the release notes"
qf_click_panel_close
qf_move_away
qf_wait "the screen is back" qf_screen_shown
[ "$(qf_standin_calls)" -eq 4 ] || qf_fail "the panels handed over more addresses than asked for"

qf_app_quit
qf_log "all steps passed"
