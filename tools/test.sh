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

# The layers: every #include points to its own layer or below (and the check catches what it should).
echo "== Include layers"
for args in --self-test "$root"; do
    if /usr/bin/python3 "$root/tools/check_includes.py" $args; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
    fi
done

source "$root/tools/compiler-cache.sh"
echo "== Linux build"
# The tests are switched on by name: tools/run.sh leaves them out of the same folder.
if ! cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DQF_BUILD_TESTS=ON "${launcher[@]}" >"$logs/configure.log" 2>&1; then
    cat "$logs/configure.log"
    failed=$((failed + 1))
elif ! cmake --build "$root/build" -j"$jobs" >"$logs/build.log" 2>&1; then
    grep -E -A5 "error" "$logs/build.log" | head -n 80
    failed=$((failed + 1))
else
    grep -E "warning:" "$logs/build.log" | sort -u
    # The window tests run alone, one after another, so that a loaded machine
    # slows nothing they wait for.
    for phase in unit window; do
        if [ "$phase" = unit ]; then
            echo "== Unit and render tests"
            selection=(-E '^window\.' -j"$jobs")
        else
            echo "== Window tests"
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
    done
fi

for stage in test-product test-windows test-reliability; do
    script="$root/tools/$stage.sh"
    [ -f "$script" ] || continue
    echo "== $stage"
    bash "$script" 2>&1 | tee "$logs/$stage.log"
    count_stage "$logs/$stage.log" "${PIPESTATUS[0]}"
done

echo "all stages: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
