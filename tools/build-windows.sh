#!/usr/bin/env bash
# Cross-builds qf_installer.exe with mingw-w64 into build-win (or the folder
# given as the first argument), reusing what is already built there and the
# tree's compiler cache (build-ccache), and prints the executable's path.
# From the environment: QF_PRODUCT_DIR builds it for another product (see
# README), without it for the demo product; QF_SIGN_PKCS12 (with
# QF_SIGN_PASSWORD, and QF_SIGN_TIMESTAMP_URL if wanted) signs it (README,
# "Releasing"), without it the executable is unsigned; QF_JOBS sets the
# number of compile jobs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build-win"}
source "$root/tools/compiler-cache.sh"

log=$(mktemp)
trap 'rm -f "$log"' EXIT
cmake -S "$root" -B "$build" \
    -DCMAKE_TOOLCHAIN_FILE="$root/platform/toolchains/mingw-w64.cmake" \
    -DJUCE_DIR=/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 \
    -DCMAKE_BUILD_TYPE=Release \
    -DQF_BUILD_TESTS=OFF \
    -DQF_PRODUCT_DIR="${QF_PRODUCT_DIR:-}" \
    -DQF_SIGN_PKCS12="${QF_SIGN_PKCS12:-}" \
    -DQF_SIGN_TIMESTAMP_URL="${QF_SIGN_TIMESTAMP_URL:-}" \
    "${launcher[@]}" >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
cmake --build "$build" --target qf_installer qf_image_standins_check qf_append_file_check -j"${QF_JOBS:-$(nproc)}"
echo "$build/qf_installer_artefacts/Release/qf_installer.exe"
