#!/usr/bin/env bash
# Builds the PE version reader's fuzzer with clang-14 (libFuzzer, ASan, UBSan), compiling
# the reader and JUCE's juce_core module directly, regenerates the seed corpus and runs it.
#
#     tests/fuzz/run_fuzz_pe_version.sh [build folder] [seconds]
#
# New inputs the fuzzer finds go to the build folder, not into the committed corpus.
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build-fuzz}"
seconds="${2:-60}"
mkdir -p "$build/corpus"

flags=(-std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -I/usr/share/juce/modules -DJUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1 -DJUCE_STANDALONE_APPLICATION=1
       -DJUCE_USE_CURL=0 -DJUCE_WEB_BROWSER=0 -DJUCE_DEBUG=1 -D_DEBUG=1)

# juce_core changes rarely: build it once per folder.
if [ ! -f "$build/juce_core.o" ]; then
    clang++-14 "${flags[@]/-fsanitize=fuzzer,/-fsanitize=fuzzer-no-link,}" -w \
        -c /usr/share/juce/modules/juce_core/juce_core.cpp -o "$build/juce_core.o"
fi

clang++-14 "${flags[@]}" -Wall -Wextra \
    "$root/tests/fuzz/fuzz_pe_version.cpp" "$root/installer/PeVersion.cpp" "$build/juce_core.o" \
    -lz -ldl -lpthread -o "$build/fuzz_pe_version"

c++ -std=c++17 -Wall -Wextra "$root/tests/fuzz/make_pe_corpus.cpp" -o "$build/make_pe_corpus"
"$build/make_pe_corpus" "$root/tests/fuzz/corpus/pe"

"$build/fuzz_pe_version" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
    "$build/corpus" "$root/tests/fuzz/corpus/pe"
