#!/usr/bin/env bash
# What start-up costs the machine, beside a bare JUCE window, on one private
# X server: CPU time (user + system, all threads, from perf stat's task clock)
# of each probe from exec to its first paint, the two taking turns, median of
# the rounds; then the instructions of one run of each under callgrind and
# its system calls under strace. CPU time and instruction counts hold on a
# loaded machine, where the wall time from exec to pixels does not.
# Any further probes (LABEL=PROGRAM, for instance another build's installer)
# take their turns beside them; LABEL=NAME=VALUE=PROGRAM runs the program with
# that one variable set in its environment (JUCE_FONT_PATH at a folder of fonts,
# say), set by this script rather than by a wrapper, which would be counted.
# Prints Markdown table rows.
#
# Usage: startup_cost.sh BARE_PROBE [LABEL=]INSTALLER_PROBE [LABEL=[NAME=VALUE=]PROBE...]
#   QF_STARTUP_ROUNDS: rounds of CPU time (default 21).
set -uo pipefail

rounds=${QF_STARTUP_ROUNDS:-21}
programs=("bare JUCE window=$1")
if [[ $2 == *=* ]]; then programs+=("$2"); else programs+=("installer=$2"); fi
shift 2
programs+=("$@")

root=$(mktemp -d "${TMPDIR:-/tmp}/qf-startup.XXXXXX")
export HOME="$root/home" XDG_CONFIG_HOME="$root/config" TMPDIR="$root/tmp"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$TMPDIR"
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$root"
}
trap cleanup EXIT

# shellcheck source=bench/private_display.sh
source "$(dirname "$0")/private_display.sh"
private_display "$root" || exit 1

# An entry's program (the last field) and the variable it runs with, if any.
program_of() { echo "${1##*=}"; }
variable_of() {
    local rest=${1#*=}
    [[ $rest == *=*=* ]] && echo "${rest%=*}"
}

# run ENTRY COMMAND...: the command, with the entry's variable set, if any,
# and the entry's program as its last argument.
run() {
    local entry=$1 variable
    shift
    variable=$(variable_of "$entry")
    (
        [ -n "$variable" ] && export "${variable?}"
        "$@" "$(program_of "$entry")"
    )
}

# CPU milliseconds of one run, all threads.
cpu_ms() {
    run "$1" perf stat -x, -e task-clock -o "$root/perf" >/dev/null 2>&1 || return 1
    awk -F, '/task-clock/ { print $1 }' "$root/perf"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# One untimed launch of each first: every program in the page cache.
for entry in "${programs[@]}"; do
    run "$entry" >/dev/null 2>&1
done

count=${#programs[@]}
for ((round = 0; round < rounds; round++)); do
    for ((k = 0; k < count; k++)); do
        i=$(((k + round) % count))
        cpu_ms "${programs[i]}" >>"$root/cpu.$i" || { echo "${programs[i]} did not paint" >&2; exit 1; }
    done
done

instructions() {
    run "$1" valgrind --tool=callgrind --callgrind-out-file="$root/cg.out" >/dev/null 2>"$root/vg.log"
    awk '/Collected :/ { print $NF }' "$root/vg.log"
}

syscalls() {
    run "$1" strace -f -c -o "$root/strace" >/dev/null 2>&1
    awk '/^[0-9 .]+total$/ || / total$/ { print $(NF - 2) }' "$root/strace" | tail -n 1
}

echo "| Start-up cost, exec to first paint | CPU time, median of $rounds | instructions | system calls |"
echo "|---|---:|---:|---:|"
bare_cpu='' bare_ins='' bare_sys=''
for ((i = 0; i < count; i++)); do
    label=${programs[i]%%=*}
    cpu=$(median <"$root/cpu.$i")
    ins=$(instructions "${programs[i]}")
    sys=$(syscalls "${programs[i]}")
    printf '| %s | %.2f ms | %.1f M | %s |\n' "$label" "$cpu" "$(echo "$ins / 1000000" | bc -l)" "$sys"
    if [ "$i" -eq 0 ]; then
        bare_cpu=$cpu bare_ins=$ins bare_sys=$sys
    else
        printf '| %s / bare window | %.2f x | %.2f x | %.2f x |\n' "$label" \
            "$(echo "$cpu / $bare_cpu" | bc -l)" "$(echo "$ins / $bare_ins" | bc -l)" "$(echo "$sys / $bare_sys" | bc -l)"
    fi
    [ -n "$(variable_of "${programs[i]}")" ] && echo "$cpu" >>"$root/spread"
done

# The entries run with a variable of their own (the user's fonts, for
# instance) should cost the same whatever its value: slowest over fastest.
if [ -f "$root/spread" ] && [ "$(wc -l <"$root/spread")" -ge 2 ]; then
    spread=$(sort -g "$root/spread" | awk 'NR == 1 { low = $1 } { high = $1 } END { print high / low }')
    verdict=$(awk -v s="$spread" 'BEGIN { print (s <= 1.1) ? "met" : "MISSED" }')
    printf '| entries with a variable of their own, slowest / fastest | %.2f x (goal ≤ 1.1 x: %s) | | |\n' "$spread" "$verdict"
fi
