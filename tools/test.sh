#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds once per configuration and runs every
# test: the include layers, the unit and render tests and the window tests
# (CTest), then a rebuild for another product, the Windows build under Wine and
# the reliability stage.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
passed=0
failed=0

bash "$root/tools/install-deps.sh" all || exit 1

# Adds a stage's closing "N passed, N failed" line to the totals; a stage that
# failed without saying so counts as one failure.
count_stage() {
    local log=$1 status=$2 line p f
    line=$(grep -E '[0-9]+ passed, [0-9]+ failed' "$log" | tail -n 1)
    p=0
    f=0
    if [ -n "$line" ]; then
        p=$(sed -E 's/.*[^0-9]([0-9]+) passed, ([0-9]+) failed.*/\1/' <<<" $line")
        f=$(sed -E 's/.*[^0-9]([0-9]+) passed, ([0-9]+) failed.*/\2/' <<<" $line")
    fi
    if [ "$status" -ne 0 ] && [ "$f" -eq 0 ]; then
        f=1
    fi
    passed=$((passed + p))
    failed=$((failed + f))
}

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# Each stage's time, printed at its end and again in a table at the close.
times=()
stage_started=$SECONDS
stage_begin() {
    echo "== $1"
    stage_name=$1
    stage_started=$SECONDS
}
stage_end() {
    local took=$((SECONDS - stage_started))
    echo "== $stage_name: $((took / 60)) min $((took % 60)) s"
    times+=("$(printf '%-26s %3d min %2d s' "$stage_name" $((took / 60)) $((took % 60)))")
}

# The layers: every #include points to its own layer or below (and the check catches what it should).
stage_begin "Include layers"
for argument in --self-test "$root"; do
    if /usr/bin/python3 "$root/tools/check_includes.py" "$argument"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
    fi
done
stage_end

source "$root/tools/compiler-cache.sh"
stage_begin "Linux build"
# The tests are switched on by name (tools/run.sh builds without them, in build-run/);
# the benchmarks are built too, so a change that breaks them fails here and not
# only on the next tools/bench.sh.
if ! cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DQF_BUILD_TESTS=ON -DQF_BUILD_BENCH=ON "${launcher[@]}" >"$logs/configure.log" 2>&1; then
    cat "$logs/configure.log"
    failed=$((failed + 1))
    stage_end
elif ! cmake --build "$root/build" -j"$jobs" >"$logs/build.log" 2>&1; then
    grep -E -A5 "error" "$logs/build.log" | head -n 80
    failed=$((failed + 1))
    stage_end
else
    grep -E "warning:" "$logs/build.log" | sort -u
    stage_end
    # The reliability stage's build (a build of JUCE of its own, for the
    # sanitizers and fuzzers) starts now at the lowest CPU and disk priority:
    # it takes the time the stages below leave idle while they wait on
    # windows, Wine and disks (on two cores most of their time) and yields to
    # them at once. The stage then finds it made.
    idle=(nice -n 19)
    if ionice -c 3 true 2>/dev/null; then idle=(ionice -c 3 nice -n 19); fi
    QF_RELIABILITY_BUILD_ONLY=1 "${idle[@]}" bash "$root/tools/test-reliability.sh" >/dev/null 2>&1 &
    early_build=$!
    # The window tests run alone, one after another, so that a loaded machine
    # slows nothing they wait for.
    for phase in unit window; do
        if [ "$phase" = unit ]; then
            stage_begin "Unit and render tests"
            selection=(-E '^window\.' -j"$jobs")
        else
            stage_begin "Window tests"
            selection=(-R '^window\.' -j1)
        fi
        ctest --test-dir "$root/build" --output-on-failure --timeout 900 "${selection[@]}" 2>&1 | tee "$logs/ctest-$phase.log"
        status=${PIPESTATUS[0]}
        line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$logs/ctest-$phase.log" | tail -n 1)
        if [ -n "$line" ]; then
            total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
            bad=$(sed -E 's/.*tests passed, ([0-9]+) tests failed.*/\1/' <<<"$line")
            passed=$((passed + total - bad))
            failed=$((failed + bad))
        elif [ "$status" -ne 0 ]; then
            failed=$((failed + 1))
        fi
        stage_end
    done
fi

for stage in test-product test-windows test-reliability; do
    script="$root/tools/$stage.sh"
    [ -f "$script" ] || continue
    if [ "$stage" = test-reliability ] && [ -n "${early_build:-}" ]; then
        wait "$early_build"
    fi
    stage_begin "$stage"
    bash "$script" 2>&1 | tee "$logs/$stage.log"
    count_stage "$logs/$stage.log" "${PIPESTATUS[0]}"
    stage_end
done

echo "== Stage times"
printf '%s\n' "${times[@]}"

echo "all stages: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
