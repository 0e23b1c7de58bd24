#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the installer and launches it; any
# arguments go to the installer (e.g. --install all: no window).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

bash "$root/tools/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$root/build" -j"$(nproc)" --target qf_installer
exec "$root/build/qf_installer_artefacts/Release/qf_installer" "$@"
