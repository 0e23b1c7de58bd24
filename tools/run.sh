#!/usr/bin/env bash
# Sets up a fresh Debian machine with what building and running need, builds
# the installer and launches it; any arguments go to the installer (e.g.
# --install all: no window). The tests are left out (tools/test.sh installs
# their tools and builds them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

bash "$root/tools/install-deps.sh" build
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DQF_BUILD_TESTS=OFF
cmake --build "$root/build" -j"$(nproc)" --target qf_installer
exec "$root/build/qf_installer_artefacts/Release/qf_installer" "$@"
