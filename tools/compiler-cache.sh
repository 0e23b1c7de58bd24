# shellcheck shell=bash
# shellcheck disable=SC2034,SC2154 # root comes from the sourcing script, which reads launcher
# Sourced by tools/test.sh and tools/test-product.sh with $root set: the Linux
# build and the second product's build share a compiler cache in the tree
# (build-ccache), so that JUCE's modules, the same in both, compile once. The
# launcher carries its own settings, so a later build in either folder never
# writes to the user's own cache. Sets the array `launcher` of CMake options.
launcher=()
if command -v ccache >/dev/null; then
    cache_launcher="cmake;-E;env;CCACHE_DIR=$root/build-ccache;CCACHE_BASEDIR=$root;ccache"
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER="$cache_launcher" -DCMAKE_C_COMPILER_LAUNCHER="$cache_launcher")
fi
