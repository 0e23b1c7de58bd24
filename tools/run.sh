#!/usr/bin/env bash
# Sets up a fresh Debian machine with what building and running need, builds
# the installer and launches it; any arguments go to the installer (e.g.
# --install all: no window). The tests are left out (tools/test.sh installs
# their tools and builds them in build/); this folder is build-run/, so that
# neither switches the other's tests on or off.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

bash "$root/tools/install-deps.sh" build
cmake -S "$root" -B "$root/build-run" -DCMAKE_BUILD_TYPE=Release -DQF_BUILD_TESTS=OFF
cmake --build "$root/build-run" -j"$(nproc)" --target qf_installer
exec "$root/build-run/qf_installer_artefacts/Release/qf_installer" "$@"
