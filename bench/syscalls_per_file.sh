#!/usr/bin/env bash
# System calls per installed file, side by side: `qf_installer --install all`
# (and another build's, when given) against qf_durable_floor, the C loop doing
# the same durable work, each run once under `strace -f -c` into fresh folders
# with a private HOME. Counts stay put where times swing, so they show what a
# change to the pass saves whatever the machine's load.
#
#     bench/syscalls_per_file.sh INSTALLER FLOOR ARCHIVE_DIR [BASELINE_INSTALLER]
#
# ARCHIVE_DIR holds the vst3.zip, clap.zip and aax.zip the installers embed.
set -euo pipefail
[ $# -ge 3 ] || { sed -n 2,9p "$0" >&2; exit 2; }
installer=$1 floor=$2 archives=$3 baseline=${4:-}
command -v strace >/dev/null || { echo "strace is missing: tools/install-deps.sh installs it" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qf_syscalls.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/config" "$work/tmp"

# Prints "call count" lines of one traced run, then "files N".
trace() {
    local name=$1
    shift
    HOME="$work/home" XDG_CONFIG_HOME="$work/config" TMPDIR="$work/tmp" DISPLAY='' \
        strace -f -c -o "$work/$name.counts" "$@" >/dev/null 2>&1
    awk 'NR > 2 && $1 !~ /^-/ && $NF != "total" { print $NF, $4 }' "$work/$name.counts" >"$work/$name.calls"
}

sides=(installer)
run_installer() { trace "$1" "$2" --install all --vst3-dir "$work/$1/vst3" --clap-dir "$work/$1/clap" --aax-dir "$work/$1/aax"; }
run_installer installer "$installer"
if [ -n "$baseline" ]; then
    run_installer baseline "$baseline"
    sides+=(baseline)
fi
mkdir -p "$work/floor"
trace floor "$floor" "$work/floor/vst3" "$archives/vst3.zip" "$work/floor/clap" "$archives/clap.zip" "$work/floor/aax" "$archives/aax.zip"
sides+=(floor)

files=$(find "$work/installer" -type f | wc -l)
[ "$(find "$work/floor" -type f | wc -l)" = "$files" ] || { echo "the floor did not write the installer's $files files" >&2; exit 1; }
echo "System calls per file: $files files, $(find "$work/installer" -mindepth 1 -type d | wc -l) folders"
echo
printf '| Call |'; printf ' %s |' "${sides[@]}"; echo
printf '|---|'; for _ in "${sides[@]}"; do printf -- '---:|'; done; echo
calls=$(cat "$work"/*.calls | awk '{ print $1 }' | sort -u)
for call in $calls total; do
    row="| $call |"
    keep=0
    for side in "${sides[@]}"; do
        if [ "$call" = total ]; then
            count=$(awk '{ s += $2 } END { print s + 0 }' "$work/$side.calls")
        else
            count=$(awk -v c="$call" '$1 == c { print $2 }' "$work/$side.calls")
        fi
        per=$(awk -v n="${count:-0}" -v f="$files" 'BEGIN { printf "%.2f", n / f }')
        [ "$per" = "0.00" ] || keep=1
        row+=" $per |"
    done
    # Calls made a few times per run (start-up, the lock, the swap) round to nothing.
    [ $keep = 0 ] || echo "$row"
done
