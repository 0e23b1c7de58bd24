#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the cross build and the
# benchmarks need. Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
    # build
    cmake g++ make pkg-config git
    juce-modules-source
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev
    libfreetype-dev libfontconfig1-dev libpng-dev libjpeg-dev zlib1g-dev
    libasound2-dev
    # tests
    googletest libgtest-dev libgmock-dev
    xvfb xdotool imagemagick x11-utils strace
    clang-14 libclang-rt-14-dev llvm-14
    # resources and tools
    python3 python3-fonttools fonts-comfortaa
    # Windows build and its run under Wine
    g++-mingw-w64-x86-64-posix libz-mingw-w64-dev binutils-mingw-w64-x86-64 wine wine64
    # benchmarks
    libbenchmark-dev unzip libarchive-tools zip hyperfine
    clang-format
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -q
    $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
