#!/usr/bin/env bash
# The Windows stage of the test command: cross-builds qf_installer.exe into
# build-win (reusing it when present) and runs it under Wine on a private X
# server (tests/windows/test_wine.sh), comparing its rendering with the Linux
# build's, then its folder dialog (tests/windows/test_wine_dialog.sh), then
# its command line with no display (tests/windows/test_wine_cli.sh),
# then builds a release again from a second checkout, signs and verifies it
# (tests/windows/test_release.sh).
#
# Usage: test-windows.sh [LINUX_QF_INSTALLER [OUTPUT_DIR]]
#   LINUX_QF_INSTALLER: the Linux build to compare with; by default
#   build/qf_installer_artefacts/Release/qf_installer, built there when missing.
#   OUTPUT_DIR: where a failure leaves screenshots and logs (build-win/wine-output).
# Prints "N passed, N failed" last and exits non-zero when anything failed.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
linux_exe=${1:-"$root/build/qf_installer_artefacts/Release/qf_installer"}
out=${2:-"$root/build-win/wine-output"}
win_exe="$root/build-win/qf_installer_artefacts/Release/qf_installer.exe"

stage_failed() {
    echo "$1" >&2
    echo "0 passed, 1 failed"
    exit 1
}

# The stage tests the unsigned build; its release test signs a copy of its own.
unset QF_SIGN_PKCS12 QF_SIGN_PASSWORD QF_SIGN_TIMESTAMP_URL

echo "-- building the Windows executable (build-win)"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! bash "$root/tools/build-windows.sh" "$root/build-win" >"$log" 2>&1; then
    grep -E -B2 -A8 "error|Error" "$log" | head -n 80 >&2
    stage_failed "the Windows build failed"
fi
grep -E "warning:" "$log" | sort -u >&2

if [ ! -x "$linux_exe" ]; then
    echo "-- building the Linux executable to compare with"
    if ! { cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release &&
           cmake --build "$root/build" --target qf_installer -j"$(nproc)"; } >"$log" 2>&1; then
        grep -E -A5 "error" "$log" | head -n 40 >&2
        stage_failed "the Linux build failed"
    fi
    linux_exe="$root/build/qf_installer_artefacts/Release/qf_installer"
fi

# Each script prints "N passed, N failed" last; the stage prints their sum.
total_passed=0
total_failed=0
part_log=$(mktemp)
trap 'rm -f "$log" "$part_log"' EXIT
run_part() {
    local summary
    # tee writes to the inherited stderr, never reopening it: a log file there is not truncated.
    "$@" | tee "$part_log" >&2
    summary=$(tail -n 1 "$part_log")
    if [[ $summary =~ ^([0-9]+)\ passed,\ ([0-9]+)\ failed$ ]]; then
        total_passed=$((total_passed + BASH_REMATCH[1]))
        total_failed=$((total_failed + BASH_REMATCH[2]))
    else
        total_failed=$((total_failed + 1))
    fi
}

echo "-- running it under Wine"
run_part bash "$root/tests/windows/test_wine.sh" "$win_exe" "$linux_exe" "$out" "$root/build-win/tests/windows/qf_image_standins_check.exe"

echo "-- its folder dialog under Wine: owned by the window, over it, cancel keeps the settings"
run_part bash "$root/tests/windows/test_wine_dialog.sh" "$win_exe" "$out/dialog"

echo "-- its command line under Wine"
run_part bash "$root/tests/windows/test_wine_cli.sh" "$win_exe" "$out/cli"

echo "-- one lock per bundle, however its folder is spelt, under Wine"
run_part bash "$root/tests/windows/test_wine_locks.sh" "$win_exe" "$out/locks"

echo "-- a release: rebuilt into the same bytes, signed and verified"
run_part bash "$root/tests/windows/test_release.sh" "$win_exe" "$linux_exe" "$out/release"

echo "$total_passed passed, $total_failed failed"
[ "$total_failed" -eq 0 ]
