#!/usr/bin/env bash
# Runs the window stage round after round under a CPU load of twice the cores
# it may use (stress-ng, started here and stopped however the script ends), and
# stops at the first failing round unless asked to go on. Each failing round's
# output folders are kept. Ends with "N passed, N failed" (rounds).
#
#     tools/stress-window-tests.sh [rounds, default 20] [build folder, default build]
#     taskset -c 0,1 tools/stress-window-tests.sh 20      (as on a 2-core machine)
#
# QF_STRESS_MINUTES bounds the whole run (default 10 per round: a round took 3
# to 8 minutes under this load on 2 to 6 cores): no round starts after it, and
# the load ends with it. QF_STRESS_KEEP_GOING=1 runs every round.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-20}
build=${2:-$root/build}
minutes=${QF_STRESS_MINUTES:-$((10 * rounds))}
keep_going=${QF_STRESS_KEEP_GOING:-0}
# nproc counts only the cores this process may run on, so taskset narrows the load too.
workers=$((2 * $(nproc)))
passed=0
failed=0

command -v stress-ng >/dev/null || { echo "stress-ng is missing (tools/install-deps.sh all)" >&2; exit 2; }
[ -d "$build/tests" ] || { echo "no test build in $build (see README: the tests are switched on by QF_BUILD_TESTS)" >&2; exit 2; }

results="$build/stress-window-tests"
rm -rf "$results"
mkdir -p "$results"

stress-ng --cpu "$workers" --timeout "$((minutes * 60))s" --quiet &
load=$!
trap 'kill "$load" 2>/dev/null; wait "$load" 2>/dev/null' EXIT
trap 'exit 130' INT TERM

deadline=$((SECONDS + minutes * 60))
echo "window stage, $rounds rounds under stress-ng --cpu $workers (at most $minutes minutes)"
for ((round = 1; round <= rounds; ++round)); do
    if [ $SECONDS -ge $deadline ]; then
        echo "out of time after $((round - 1)) rounds"
        break
    fi
    log="$results/round-$round.log"
    start=$SECONDS
    ctest --test-dir "$build" -R '^window\.' -j1 --output-on-failure >"$log" 2>&1
    status=$?
    if [ $status -eq 0 ]; then
        passed=$((passed + 1))
        echo "round $round: passed ($((SECONDS - start)) s)"
        rm -f "$log"
    else
        failed=$((failed + 1))
        echo "round $round: FAILED ($((SECONDS - start)) s): $(grep -E '^\s*[0-9]+ - window\.' "$log" | sed -E 's/^\s*[0-9]+ - //' | tr '\n' ' ')"
        grep -h "FAIL in step" "$log" | sed 's/^/    /'
        cp -r "$build/tests/e2e-output" "$results/round-$round-output" 2>/dev/null
        [ "$keep_going" = 1 ] || break
    fi
done

echo "window rounds under load: $passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -eq "$rounds" ]
