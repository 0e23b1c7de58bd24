#!/usr/bin/env bash
# Closing the window quits at once, through the normal shut-down: the process
# ends by itself with status 0, its window goes, and the shut-down's clean-up of
# a stray script.sh in the temporary folder has run (a folder of that name stays).
source "$(dirname "$0")/lib.sh"
qf_begin "$1" "$2"

qf_step "the window opens at 600 x 600"
qf_app_start
[ "$QF_WW" -eq 600 ] && [ "$QF_WH" -eq 600 ] || qf_fail "the window is $QF_WW x $QF_WH"

qf_step "closing the window ends the process after the normal shut-down"
qf_close_and_check_shutdown

qf_step "a folder named script.sh survives the shut-down"
mkdir "$TMPDIR/script.sh"
qf_app_start
qf_app_quit
[ -d "$TMPDIR/script.sh" ] || qf_fail "the folder named script.sh was removed"

qf_log "all steps passed"
