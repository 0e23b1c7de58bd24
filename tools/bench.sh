#!/usr/bin/env bash
# Builds the benchmarks and prints one table, with the machine's core count:
# the install pass against unzip, bsdtar and the inflate floor, its peak
# memory, version reading by file size, painting with and without installed
# formats, start-up against a bare JUCE window under a private Xvfb, and
# `qf_installer --install all` against three bsdtar and three unzip processes
# (whole processes on both sides, the peers followed by sync -f), and beside
# the C loop doing the same durable work. Then, for each generated product in
# QF_BENCH_PRODUCTS (default: 3 x 150 MiB incompressible and compressible,
# 5,000 small files a bundle), its build's cost and the same whole-process rows;
# last, the idle CPU of the window, the Linux build beside the Windows build under Wine.
# Usage: tools/bench.sh [--runs N] [--startup-runs N]   (extra arguments go to qf_bench)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
bench_args=("$@")

work=$(mktemp -d "${TMPDIR:-/tmp}/qf_bench_files.XXXXXX")
xvfb_pid=
cleanup() {
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

bash "$root/tools/install-deps.sh" >"$work/deps.log" 2>&1 || { cat "$work/deps.log" >&2; exit 1; }

echo "Building the benchmarks in $build ..." >&2
cmake -S "$root" -B "$build" -DQF_BUILD_BENCH=ON -DQF_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >"$work/configure.log" 2>&1 \
    || { cat "$work/configure.log"; exit 1; }
cmake --build "$build" -j"$(nproc)" --target qf_bench qf_startup_probe qf_bare_window qf_installer qf_peak_rss qf_durable_floor qf_pass_probe >"$work/build.log" 2>&1 \
    || { grep -E -A5 "error" "$work/build.log" | head -n 60; exit 1; }

# The archives the installer embeds, when they have the shipping sizes;
# otherwise generated ones of those sizes and the same entry layout.
archives="$root/resources"
want=("vst3.zip 10862314" "clap.zip 10706277" "aax.zip 10765367")
extra=()
for pair in "${want[@]}"; do
    name=${pair% *}
    size=${pair#* }
    if [ "$(stat -c %s "$archives/$name" 2>/dev/null || echo 0)" != "$size" ]; then
        echo "resources/$name is not $size bytes: generating the archives" >&2
        archives="$work/files"
        extra=(--archives)
        break
    fi
done
/usr/bin/python3 "$root/bench/make_bench_files.py" "$work/files" "${extra[@]}"

# A private display for the start-up measurement; the first free one.
# shellcheck source=bench/private_display.sh
source "$root/bench/private_display.sh"
private_display "$work" || exit 1
display=${DISPLAY#:}

# Start-up against the user's fonts: folders of 0, 237 and 475 font files
# (links to this system's fonts, taken round as often as needed).
mapfile -t system_fonts < <(find /usr/share/fonts -type f \( -name '*.ttf' -o -name '*.otf' -o -name '*.pfb' \) 2>/dev/null | sort)
font_folders=()
for count in 0 237 475; do
    mkdir -p "$work/fonts-$count"
    for ((i = 0; i < count && ${#system_fonts[@]} > 0; i++)); do
        font=${system_fonts[i % ${#system_fonts[@]}]}
        ln -s "$font" "$work/fonts-$count/$(printf '%04d' "$i").${font##*.}"
    done
    font_folders+=("$work/fonts-$count")
done

DISPLAY=":$display" "$build/bench/qf_bench" \
    --archives "$archives" \
    --small-pe "$work/files/plugin-small.vst3" \
    --large-pe "$work/files/plugin-large.vst3" \
    --installer-probe "$build/bench/qf_startup_probe" \
    --bare-probe "$build/bench/qf_bare_window" \
    --installer "$build/qf_installer_artefacts/Release/qf_installer" \
    --peak-rss "$build/bench/qf_peak_rss" \
    --durable-floor "$build/bench/qf_durable_floor" \
    --pass-probe "$build/bench/qf_pass_probe" \
    --embedded-archives "$root/resources" \
    --font-folders "$(IFS=,; echo "${font_folders[*]}")" \
    "${bench_args[@]}"

# Start-up in what it costs the machine, beside the bare window: wall time
# above swings with the machine's load, CPU time and instructions much less.
echo
# The same with the user's fonts: the entries with JUCE_FONT_PATH set should
# cost the same whatever the folder holds (judged there, by CPU time).
font_probes=()
for folder in "${font_folders[@]}"; do
    font_probes+=("installer, ${folder##*-} font files=JUCE_FONT_PATH=$folder=$build/bench/qf_startup_probe")
done
bash "$root/bench/startup_cost.sh" "$build/bench/qf_bare_window" "$build/bench/qf_startup_probe" "${font_probes[@]}"

# Products of other sizes: generated, built with the README's rebuild steps
# (the archive-dependent part timed, and its largest process), then installed
# whole-process against the peers and the floor (small files: with their
# system calls per file).
for product in ${QF_BENCH_PRODUCTS-incompressible:150 compressible:150 small-files:5000}; do
    kind=${product%%:*}
    amount=${product#*:}
    folder="$work/product-$kind"
    product_build="$root/build-bench-$kind"
    echo >&2
    echo "Generating and building the $kind product ($amount) in $product_build ..." >&2
    /usr/bin/python3 "$root/bench/make_bench_files.py" --product "$folder" "$kind" "$amount"
    cmake -S "$root" -B "$product_build" -DQF_BUILD_TESTS=OFF -DQF_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release -DQF_PRODUCT_DIR="$folder" >"$work/configure-$kind.log" 2>&1 \
        || { cat "$work/configure-$kind.log"; exit 1; }
    cmake --build "$product_build" -j"$(nproc)" --target qf_installer qf_pass_probe >"$work/build-$kind.log" 2>&1 \
        || { grep -E -A5 "error" "$work/build-$kind.log" | head -n 60; exit 1; }
    touch "$folder"/*.zip
    /usr/bin/time -f "%e %M" -o "$work/time-$kind" cmake --build "$product_build" -j"$(nproc)" --target qf_installer >"$work/rebuild-$kind.log" 2>&1
    read -r seconds peak_kb <"$work/time-$kind"
    echo
    echo "Product: $kind ($amount), archives $(stat -c %s "$folder"/vst3.zip "$folder"/clap.zip "$folder"/aax.zip | paste -sd' ') bytes"
    echo "Rebuild after the archives changed: $seconds s, largest process $((peak_kb / 1024)) MiB (check, embedding, assembly, link; goal < 60 s, compiler < 1024 MiB)"
    echo
    DISPLAY=":$display" "$build/bench/qf_bench" --only whole,alive \
        --archives "$folder" \
        --pass-probe "$product_build/bench/qf_pass_probe" \
        --installer "$product_build/qf_installer_artefacts/Release/qf_installer" \
        --peak-rss "$build/bench/qf_peak_rss" \
        --durable-floor "$build/bench/qf_durable_floor" \
        --embedded-archives "$folder" \
        "${bench_args[@]}" | tail -n +3
    # Where the files are many, what each costs the system, beside the floor.
    if [ "$kind" = small-files ]; then
        echo
        bash "$root/bench/syscalls_per_file.sh" "$product_build/qf_installer_artefacts/Release/qf_installer" "$build/bench/qf_durable_floor" "$folder"
    fi
done

# Idle CPU: the Linux build beside the Windows build under Wine, on one X
# server, when the Windows build is there (tools/build-windows.sh makes it).
win_exe="$root/build-win/qf_installer_artefacts/Release/qf_installer.exe"
if [ -f "$win_exe" ] && command -v wine >/dev/null; then
    bash "$root/bench/idle_cpu.sh" "$build/qf_installer_artefacts/Release/qf_installer" "$win_exe"
else
    echo "| Idle CPU, Windows build under Wine | not measured: no build-win (tools/build-windows.sh) |"
fi
