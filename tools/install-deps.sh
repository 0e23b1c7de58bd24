#!/usr/bin/env bash
# Installs the Debian packages a group of tasks needs. Safe to run again:
# apt-get skips what is already there.
#
#   install-deps.sh build   building and running the installer (tools/run.sh)
#   install-deps.sh all     that, and the tests, the resource scripts, the
#                           Windows cross build and its run under Wine, and the
#                           benchmarks (tools/test.sh); the default
set -euo pipefail

group=${1:-all}

build=(
    cmake g++ make pkg-config git
    juce-modules-source
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev
    libfreetype-dev libfontconfig1-dev libpng-dev libjpeg-dev zlib1g-dev
    libasound2-dev
    # the build's check of the plug-in archives
    python3
    # the release notes' fallback glyphs, taken from Droid Sans Fallback at build time
    python3-fonttools fonts-droid-fallback
    # the folder dialog at run time: without it the framework's own, which the keyboard cannot work
    zenity
)

rest=(
    # tests; ccache lets the second product's build reuse JUCE's compiled modules
    googletest libgtest-dev libgmock-dev ccache
    xvfb xdotool imagemagick x11-utils strace
    # a small window manager that honours size hints, for the window tests under one
    openbox
    # the window stage's rounds under load (tools/stress-window-tests.sh), the scripts' lint
    stress-ng shellcheck
    clang-14 libclang-rt-14-dev llvm-14
    libexpat1-dev
    # resources and tools
    python3-fonttools fonts-comfortaa
    # Windows build and its run under Wine; the stand-in plug-in binaries
    g++-mingw-w64-x86-64-posix libz-mingw-w64-dev binutils-mingw-w64-x86-64 wine wine64
    # signing it, and the Windows stage's throw-away certificate
    osslsigncode openssl
    # benchmarks
    libbenchmark-dev unzip libarchive-tools zip hyperfine
    # start-up cost in CPU time, instructions and system calls (bench/startup_cost.sh)
    linux-perf valgrind bc
    clang-format
)

case "$group" in
    build) packages=("${build[@]}") ;;
    all) packages=("${build[@]}" "${rest[@]}") ;;
    *)
        echo "usage: $0 [build|all]" >&2
        exit 2
        ;;
esac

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
