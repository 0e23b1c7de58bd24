#!/usr/bin/env bash
# System calls per installed file, side by side: `qf_installer --install all`
# (and another build's, when given) against qf_durable_floor, the C loop doing
# the same durable work, each run once under `strace -f -c` with a private
# HOME into fresh folders, then over the old bundles a run before left. Counts
# stay put where times swing, so they show what a change to the pass saves
# whatever the machine's load.
#
#     bench/syscalls_per_file.sh INSTALLER FLOOR ARCHIVE_DIR [BASELINE_INSTALLER]
#
# ARCHIVE_DIR holds the vst3.zip, clap.zip and aax.zip the installers embed.
set -euo pipefail
[ $# -ge 3 ] || { sed -n 2,10p "$0" >&2; exit 2; }
installer=$1 floor=$2 archives=$3 baseline=${4:-}
command -v strace >/dev/null || { echo "strace is missing: tools/install-deps.sh installs it" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qf_syscalls.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/config" "$work/tmp"

# Runs one side, traced or not, into the folders of the given name; prints nothing.
run() {
    local traced=$1 name=$2
    shift 2
    local tracer=()
    [ "$traced" = 0 ] || tracer=(strace -f -c -o "$work/$name.counts")
    HOME="$work/home" XDG_CONFIG_HOME="$work/config" TMPDIR="$work/tmp" DISPLAY='' \
        "${tracer[@]}" "$@" >/dev/null 2>&1
    [ "$traced" = 0 ] || awk 'NR > 2 && $1 !~ /^-/ && $NF != "total" { print $NF, $4 }' "$work/$name.counts" >"$work/$name.calls"
}

run_installer() { run "$1" "$2" "$3" --install all --vst3-dir "$work/$2/vst3" --clap-dir "$work/$2/clap" --aax-dir "$work/$2/aax"; }
run_floor() {
    mkdir -p "$work/$2"
    run "$1" "$2" "$floor" "$work/$2/vst3" "$archives/vst3.zip" "$work/$2/clap" "$archives/clap.zip" "$work/$2/aax" "$archives/aax.zip"
}

# One table: each side traced into empty folders, or over the old bundles an
# untraced run of the same side left (the old copies' removal counted with the rest).
table() {
    local kind=$1 title=$2 sides=(installer)
    [ -z "$baseline" ] || sides+=(baseline)
    sides+=(floor)
    for side in "${sides[@]}"; do
        local name=$side-$kind
        if [ "$kind" = old ]; then
            case $side in
                installer) run_installer 0 "$name" "$installer" ;;
                baseline) run_installer 0 "$name" "$baseline" ;;
                floor) run_floor 0 "$name" ;;
            esac
        fi
        case $side in
            installer) run_installer 1 "$name" "$installer" ;;
            baseline) run_installer 1 "$name" "$baseline" ;;
            floor) run_floor 1 "$name" ;;
        esac
    done

    local files
    files=$(find "$work/installer-$kind" -type f | wc -l)
    [ "$(find "$work/floor-$kind" -type f | wc -l)" = "$files" ] || { echo "the floor did not write the installer's $files files" >&2; exit 1; }
    echo "System calls per file $title: $files files, $(find "$work/installer-$kind" -mindepth 1 -type d | wc -l) folders"
    echo
    printf '| Call |'; printf ' %s |' "${sides[@]}"; echo
    printf '|---|'; for _ in "${sides[@]}"; do printf -- '---:|'; done; echo
    local calls
    calls=$(for side in "${sides[@]}"; do awk '{ print $1 }' "$work/$side-$kind.calls"; done | sort -u)
    for call in $calls total; do
        local row="| $call |" keep=0
        for side in "${sides[@]}"; do
            local count per
            if [ "$call" = total ]; then
                count=$(awk '{ s += $2 } END { print s + 0 }' "$work/$side-$kind.calls")
            else
                count=$(awk -v c="$call" '$1 == c { print $2 }' "$work/$side-$kind.calls")
            fi
            per=$(awk -v n="${count:-0}" -v f="$files" 'BEGIN { printf "%.2f", n / f }')
            [ "$per" = "0.00" ] || keep=1
            row+=" $per |"
        done
        # Calls made a few times per run (start-up, the lock, the swap) round to nothing.
        [ $keep = 0 ] || echo "$row"
    done
}

table empty "into empty folders"
echo
table old "over old bundles"
