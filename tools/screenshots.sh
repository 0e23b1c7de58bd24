#!/usr/bin/env bash
# Makes the README's pictures from the real window under a private X server:
# docs/screenshot-main.png (VST3 installed and selected, CLAP selected),
# docs/screenshot-settings.png, docs/screenshot-changelog.png and
# docs/screenshot-focus.png (the focus ring on CLAP after Tab).
#
# Usage: tools/screenshots.sh [path to qf_installer]
# Without a path it builds the installer in build/ first. It runs in a
# temporary home folder, as the window tests do, and touches no real files.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [ $# -ge 1 ]; then
    exe=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
else
    cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$root/build" -j"$(nproc)" --target qf_installer >/dev/null
    exe="$root/build/qf_installer_artefacts/Release/qf_installer"
fi

report=$(mktemp -d "${TMPDIR:-/tmp}/qf-screenshots.XXXXXX")
echo "a failure leaves its screenshots in $report" >&2
docs="$root/docs"
mkdir -p "$docs"

# The window tests' driver; its failures leave their screenshots in $report.
set +eu
source "$root/tests/e2e/lib.sh"
qf_begin "$exe" "$report"

qf_step "the screen with VST3 installed and selected, CLAP selected"
qf_extract_archive "$QF_SOURCE_DIR/resources/vst3.zip" "$HOME/.vst3"
qf_app_start
qf_click_format 1
qf_move_away
shown() { qf_row_is 0 "$QF_BLUE_ROW" && qf_row_outlined 0 && qf_row_outlined 1 && qf_row_is 1 "$QF_GREY_ROW"; }
qf_wait "VST3 is blue and CLAP outlined" shown
qf_crop_window "$docs/screenshot-main.png"

qf_step "the settings panel"
qf_click_extras SETTINGS
qf_move_away
qf_wait "the settings panel is shown" qf_panel_shown
qf_crop_window "$docs/screenshot-settings.png"
qf_click_panel_close
qf_move_away
qf_wait "the screen is back" qf_screen_shown

qf_step "the release notes"
qf_click_extras CHANGES
qf_move_away
notes_shown() { qf_panel_shown && [ "$(qf_count_ink "$(qf_u 4)" "$(qf_u 12)" "$(qf_u 92)" "$(qf_u 80)")" -gt 2000 ]; }
qf_wait "the release notes are shown" notes_shown
qf_crop_window "$docs/screenshot-changelog.png"

qf_step "the focus ring, from the keyboard alone"
# Escape gives the focus back to CHANGES; Tab wraps round to VST3, then CLAP.
xdotool key --delay 60 Escape Tab Tab
clap_ringed() { qf_screen_shown && qf_pixel_is "$(qf_u 60)" "$(qf_u 29.4)" "$QF_TEXT_LIGHT" 40 && qf_row_outlined 1; }
qf_wait "CLAP has the focus ring" clap_ringed
qf_crop_window "$docs/screenshot-focus.png"

qf_app_quit
rm -rf "$report"
echo "wrote $docs/screenshot-main.png, screenshot-settings.png, screenshot-changelog.png and screenshot-focus.png"
