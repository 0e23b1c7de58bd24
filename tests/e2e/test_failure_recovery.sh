#!/usr/bin/env bash
# When things go wrong on disk: a destination that cannot be written ends in
# the failure state and changes nothing, and what a killed run left beside a
# bundle is cleared at the next start without touching the bundle.
source "$(dirname "$0")/lib.sh"
qf_begin "$1" "$2"

vst3="$HOME/.vst3"
product=$(qf_product_constant productName | tr '_' ' ')
bundle="$vst3/$product.vst3"

# Everything the installer could have written: the home and configuration folders.
# A pass takes its bundle's lock, and may make the lock file (only a name) in the
# maker's folder: neither it nor the folder's time counts as a change.
disk_manifest() {
    (cd "$QF_ROOT" && find home config -path home/.cache -prune -o -printf '%y %p %s %T@\n' | sort |
        grep -v -E '^f config/[^/]+/install-[0-9a-f]+\.lock |^d config/[^/]+ ')
}

#==============================================================================
qf_step "a plain file where the VST3 folder must be: INSTALL ends in the failure state"
printf 'not a folder\n' >"$vst3"
qf_app_start
qf_click_u 4 30 45 10
qf_move_away
qf_wait "VST3 is selected" qf_row_outlined 0
disk_manifest >"$QF_ROOT/before.txt"
qf_click_u 86 73.5 10 10
qf_wait "the failure state with the orange icon is shown" qf_failure_state

qf_step "the failed pass changed nothing on disk"
disk_manifest >"$QF_ROOT/after.txt"
if ! diff "$QF_ROOT/before.txt" "$QF_ROOT/after.txt" >"$QF_OUT/disk-changes.txt"; then
    qf_fail "files changed on disk (see disk-changes.txt)"
fi
[ "$(cat "$vst3")" = "not a folder" ] || qf_fail "the file in the VST3 folder's place was changed"
rm -f "$QF_OUT/disk-changes.txt"
qf_app_quit

qf_step "install VST3 for real"
rm -f "$vst3"
qf_app_start
qf_click_u 4 30 45 10
qf_move_away
qf_wait "VST3 is selected" qf_row_outlined 0
qf_click_u 86 73.5 10 10
qf_wait "the success state is shown" qf_success_state
qf_wait_true "the bundle exists" test -d "$bundle"
qf_app_quit

qf_step "a staging folder left by a killed run is gone after the next start; the bundle is untouched"
staging="$vst3/.$product.vst3.partial"
mkdir -p "$staging/Contents/x86_64-win"
printf 'half an extraction' >"$staging/Contents/x86_64-win/$product.vst3"
qf_tree_manifest "$bundle" >"$QF_ROOT/bundle-before.txt"
qf_app_start
qf_wait_true "the staging folder is gone" test ! -e "$staging"
qf_tree_manifest "$bundle" >"$QF_ROOT/bundle-after.txt"
diff "$QF_ROOT/bundle-before.txt" "$QF_ROOT/bundle-after.txt" >"$QF_OUT/bundle-changes.txt" ||
    qf_fail "the bundle changed (see bundle-changes.txt)"
rm -f "$QF_OUT/bundle-changes.txt"
qf_bundle_matches_archive "$QF_PRODUCT_FILES_DIR/vst3.zip" "$vst3" || qf_fail "the VST3 folder does not hold exactly the bundle"
qf_move_away
installed_and_selected() { qf_row_is 0 "$QF_BLUE_ROW" && qf_row_outlined 0; }
qf_wait "VST3 shows installed and selected" installed_and_selected

qf_app_quit
qf_log "all steps passed"
