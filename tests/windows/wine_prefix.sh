# shellcheck shell=bash
# shellcheck disable=SC2034 # WIN_EXE, ROOT and DRIVE_C are for the sourcing script
# A fresh Wine prefix without a display, inside a private temporary folder, for
# the Wine stage's command-line scripts. wine_prefix_begin NAME EXE OUTPUT_DIR
# names the executable WIN_EXE, empties OUT and makes ROOT (with HOME,
# XDG_CONFIG_HOME and TMPDIR inside it), WINEPREFIX and DRIVE_C; the prefix's
# server is stopped and ROOT removed however the script ends.

wine_prefix_begin() {
    WIN_EXE=$(realpath -m "$2")
    OUT=$3
    rm -rf "$OUT"
    mkdir -p "$OUT"
    [ -f "$WIN_EXE" ] || { echo "missing: $WIN_EXE" >&2; echo "0 passed, 1 failed"; exit 1; }

    ROOT=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
    export HOME="$ROOT/home" XDG_CONFIG_HOME="$ROOT/config" TMPDIR="$ROOT/tmp"
    mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$TMPDIR"
    export WINEPREFIX="$ROOT/prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    unset DISPLAY
    DRIVE_C="$WINEPREFIX/drive_c"
    trap wine_prefix_cleanup EXIT
    trap 'exit 130' INT TERM
}

wine_prefix_cleanup() {
    [ -d "$WINEPREFIX" ] && timeout 20 wineserver -k 2>/dev/null
    rm -rf "$ROOT"
}
