#!/usr/bin/env bash
# Builds the four libFuzzer targets with clang-14 (libFuzzer, ASan, UBSan) into a folder:
# the PE version reader, the settings file reading, the settings check against expat (Debian's
# libexpat1-dev, used here only) and the release-notes formatter. JUCE's modules are compiled
# directly, instrumented, once per folder. Linux only.
#
#     tests/fuzz/build_fuzzers.sh [build folder]
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build-fuzz}"
mkdir -p "$build"

# The flags of run_fuzz_pe_version.sh but for line tables only (-g1, quicker to build):
# the juce_core object serves both.
flags=(-std=c++17 -g1 -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -I/usr/share/juce/modules -DJUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1 -DJUCE_STANDALONE_APPLICATION=1
       -DJUCE_USE_CURL=0 -DJUCE_WEB_BROWSER=0 -DJUCE_DEBUG=1 -D_DEBUG=1)
object_flags=("${flags[@]/-fsanitize=fuzzer,/-fsanitize=fuzzer-no-link,}")
graphics_flags=(-DJUCE_MODULE_AVAILABLE_juce_core=1 -DJUCE_MODULE_AVAILABLE_juce_events=1
                -DJUCE_MODULE_AVAILABLE_juce_graphics=1 $(pkg-config --cflags freetype2))

module() {
    local name=$1
    shift
    [ -f "$build/$name.o" ] && return 0
    clang++-14 "${object_flags[@]}" "$@" -w -c "/usr/share/juce/modules/$name/$name.cpp" -o "$build/$name.o.tmp"
    mv "$build/$name.o.tmp" "$build/$name.o"
}

# Waits for every job started since the last call; fails when any failed.
pids=()
wait_all() {
    local status=0 pid
    for pid in "${pids[@]}"; do
        wait "$pid" || status=1
    done
    pids=()
    return $status
}

# The modules change rarely and take longest: build them side by side.
module juce_core & pids+=($!)
module juce_events "${graphics_flags[@]}" & pids+=($!)
module juce_graphics "${graphics_flags[@]}" & pids+=($!)
wait_all

target() {
    local name=$1
    shift
    clang++-14 "${flags[@]}" -I"$root" -Wall -Wextra "$@" -lz -ldl -lpthread -o "$build/$name"
}

target fuzz_pe_version "$root/tests/fuzz/fuzz_pe_version.cpp" "$root/platform/PeVersion.cpp" "$build/juce_core.o" & pids+=($!)

# The settings text stands on the format table and the product header, which CMake makes;
# reading never uses the header's values, so its placeholders are filled with a stand-in.
generated="$build/generated"
mkdir -p "$generated/installer/core"
sed -e 's/@[A-Z_]*@/x/g' "$root/installer/core/ProductInfo.h.in" >"$generated/installer/core/ProductInfo.h"
target fuzz_settings_read -I"$generated" "$root/tests/fuzz/fuzz_settings_read.cpp" "$root/settings/SettingsText.cpp" \
    "$root/settings/SettingsCheck.cpp" "$root/installer/core/PluginFormat.cpp" "$build/juce_core.o" & pids+=($!)
target fuzz_settings_expat -I"$generated" "$root/tests/fuzz/fuzz_settings_expat.cpp" "$root/settings/SettingsText.cpp" \
    "$root/settings/SettingsCheck.cpp" "$root/installer/core/PluginFormat.cpp" "$build/juce_core.o" -lexpat & pids+=($!)

target fuzz_changelog "${graphics_flags[@]}" "$root/tests/fuzz/fuzz_changelog.cpp" \
    "$root/panels/ChangelogParser.cpp" "$root/panels/ChangelogStyle.cpp" "$build/juce_graphics.o" "$build/juce_events.o" "$build/juce_core.o" \
    $(pkg-config --libs freetype2 fontconfig libpng libjpeg) & pids+=($!)

wait_all
