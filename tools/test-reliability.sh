#!/usr/bin/env bash
# The reliability stage: the unit, render and reliability tests built with
# AddressSanitizer and UndefinedBehaviorSanitizer, and the four fuzz targets for
# a fixed time each from their seed corpora, all from one clang build
# (build-sanitize: the fuzzers' coverage instrumentation costs the tests
# nothing, and one build of JUCE instead of two is a quarter of the test
# command's time on two cores). Ends with
# "N passed, N failed" (each test, each build and each fuzz target) and exits
# non-zero on any failure.
#
#     tools/test-reliability.sh [seconds per fuzz target, default 60]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
fuzz_seconds=${1:-60}
jobs=$(nproc)
passed=0
failed=0

pass() { echo "PASS $1"; passed=$((passed + 1)); }
fail() { echo "FAIL $1"; failed=$((failed + 1)); }

# Everything runs in private folders; no window is opened on anybody's display.
private=$(mktemp -d)
trap 'rm -rf "$private"' EXIT
mkdir -p "$private/home" "$private/config" "$private/tmp"
export HOME="$private/home" XDG_CONFIG_HOME="$private/config" TMPDIR="$private/tmp"
# JUCE falls back to display :0.0 when DISPLAY is unset, so name one that is never there.
export DISPLAY=:9999
unset WAYLAND_DISPLAY

export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

asan="$root/build-sanitize"
fuzz=$asan

# The one build. QF_RELIABILITY_BUILD_ONLY=1 makes it and stops, its log kept
# in the build folder: tools/test.sh starts it early at low priority, and the
# stage itself then finds it up to date.
early_log="$asan/early-build.log"
build_sanitize() {
    cmake -S "$root" -B "$asan" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 \
        -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DQF_SANITIZE=ON -DQF_BUILD_FUZZERS=ON \
        >"$1" 2>&1 &&
        cmake --build "$asan" -j"$jobs" --target unit_tests render_tests reliability_tests qf_fuzzers >>"$1" 2>&1
}
if [ "${QF_RELIABILITY_BUILD_ONLY:-0}" = 1 ]; then
    mkdir -p "$asan"
    build_sanitize "$private/early-build.log"
    status=$?
    cp "$private/early-build.log" "$early_log"
    exit $status
fi

echo "== Build: sanitizers and fuzzers"
build_sanitize "$private/build.log"
asan_status=$?
fuzz_status=$asan_status

if [ $asan_status -eq 0 ]; then pass "sanitizer and fuzzer build"; else grep -E "error" -A3 "$private/build.log" | head -40; fail "sanitizer and fuzzer build"; fi
# An early build compiled most of it: its warnings count as the stage's.
grep -h "warning:" "$private/build.log" "$early_log" 2>/dev/null | sort -u
rm -f "$early_log"

# A test binary passes when every test passed and no sanitizer spoke: UBSan halts,
# ASan and LSan make the exit status non-zero even after the last test.
run_tests() {
    local name=$1 binary=$2 log="$private/$1.log" status
    [ -x "$binary" ] || { fail "$name (not built)"; return; }
    "$binary" >"$log" 2>&1
    status=$?
    grep -E "^\[  (PASSED|FAILED) +\]|^(kill|[0-9]+ kills|  (old|new)|[0-9]+ saves)" "$log" | grep -v "^\[  FAILED  \] [A-Z]" | sed "s/^/  /"
    # Each test counts; a sanitizer report after the last test counts as one failure more.
    local good bad
    good=$(sed -nE 's/^\[  PASSED  \] ([0-9]+) tests?\.$/\1/p' "$log" | tail -n 1)
    bad=$(sed -nE 's/^\[  FAILED  \] ([0-9]+) tests?, listed below:$/\1/p' "$log" | tail -n 1)
    passed=$((passed + ${good:-0}))
    failed=$((failed + ${bad:-0}))
    if [ $status -eq 0 ]; then
        echo "PASS $name under ASan+UBSan"
    else
        grep -E "Failure|FAILED  \] [A-Z]|ERROR: |runtime error|SUMMARY" -A4 "$log" | head -60
        if [ "${bad:-0}" -eq 0 ]; then fail "$name under ASan+UBSan (exit status $status)"; else echo "FAIL $name under ASan+UBSan"; fi
    fi
}

if [ $asan_status -eq 0 ]; then
    echo "== Unit, render and reliability tests under ASan+UBSan"
    run_tests unit_tests "$asan/tests/unit_tests"
    run_tests render_tests "$asan/tests/render_tests"
    run_tests reliability_tests "$asan/tests/reliability/reliability_tests"
fi

# Each target runs for the same fixed time from its committed corpus (which holds what
# the fuzzers once found); what they find now goes to the build folder, not the tree.
if [ $fuzz_status -eq 0 ]; then
    echo "== Fuzzing, ${fuzz_seconds} s per target"
    targets=(pe_version:pe:4096 settings_read:settings:4096 settings_expat:settings_expat:4096 changelog:changelog:1024)
    pids=()
    for entry in "${targets[@]}"; do
        IFS=: read -r name corpus max_len <<<"$entry"
        mkdir -p "$fuzz/found-$name" "$fuzz/artifacts-$name"
        "$fuzz/tests/fuzz/fuzz_$name" -max_total_time="$fuzz_seconds" -max_len="$max_len" -timeout=30 -rss_limit_mb=2048 \
            -print_final_stats=1 -artifact_prefix="$fuzz/artifacts-$name/" \
            "$fuzz/found-$name" "$root/tests/fuzz/corpus/$corpus" >"$private/fuzz-$name.log" 2>&1 &
        pids+=($!)
    done
    for i in "${!targets[@]}"; do
        name=${targets[$i]%%:*}
        wait "${pids[$i]}"
        status=$?
        runs=$(grep -E "^stat::number_of_executed_units" "$private/fuzz-$name.log" | awk '{print $2}')
        echo "  fuzz_$name: ${runs:-?} executions in ${fuzz_seconds} s"
        if [ $status -eq 0 ]; then
            pass "fuzz_$name"
        else
            grep -E "ERROR|SUMMARY|Test unit written" -A6 "$private/fuzz-$name.log" | head -40
            fail "fuzz_$name"
        fi
    done
fi

echo "reliability: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
