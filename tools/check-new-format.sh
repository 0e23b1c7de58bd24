#!/usr/bin/env bash
# A new plug-in format takes one row of installer/core/PluginFormats.json, its
# icon and its archive, and no other edit: this copies the tree into a scratch
# folder, adds an LV2 row there (its icon, resources/icon_lv2.svg, is already
# embedded; its archive is made by tools/make_archives.py from the table),
# builds the installer, screen included, and runs the command line against
# the fourth format: listing, help, install into the default and a given
# folder, the settings file's new attribute, and removal. The window is not
# opened, and the unit tests, which pin the demo's three formats, are not built
# (on two cores they were minutes of the test command).
#
#   tools/check-new-format.sh [SOURCE_ROOT [OUT]]
#
# SOURCE_ROOT is the tree to copy (default: this one), OUT the folder for the
# scratch tree and its build (default: SOURCE_ROOT/build-new-format); a rerun
# rebuilds only what changed. Ends with "N passed, N failed".
set -uo pipefail
source_root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
out=${2:-$source_root/build-new-format}
jobs=${QF_JOBS:-$(nproc)}
py=/usr/bin/python3
# shellcheck source=tools/counted-checks.sh
source "$(dirname "$0")/counted-checks.sh"
finish() {
    echo "new-format check: $passed passed, $failed failed"
    [ "$failed" -eq 0 ]
    exit
}

mkdir -p "$out"
out=$(cd "$out" && pwd)
tree="$out/tree"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# --- The scratch tree: the files git knows (tracked, or new and not ignored).
# A rerun copies only the files whose bytes changed, newly dated, so that its
# build recompiles what changed and nothing else; files gone from the source
# go from the copy too.
mkdir -p "$tree"
if ! (cd "$source_root" && git ls-files -z --cached --others --exclude-standard) >"$work/files" ||
    ! "$py" - "$source_root" "$tree" "$work/files" <<'PY'; then
import os, shutil, sys
source, tree, listing = sys.argv[1:]
names = {n.decode() for n in open(listing, "rb").read().split(b"\0") if n}
names = {n for n in names if os.path.isfile(os.path.join(source, n))}
# The scratch build, the shared cache's link and the two files this check writes.
kept = ("build/", "build-ccache", "resources/lv2.zip", "installer/core/PluginFormats.json")
for base, folders, files in os.walk(tree):
    for name in files:
        path = os.path.relpath(os.path.join(base, name), tree)
        if path not in names and not path.startswith(kept):
            os.remove(os.path.join(tree, path))
    folders[:] = [f for f in folders if not (os.path.relpath(os.path.join(base, f), tree) + "/").startswith(kept)]
for name in sorted(n for n in names if not n.startswith(kept)):
    a, b = os.path.join(source, name), os.path.join(tree, name)
    if os.path.isfile(b) and not os.path.islink(b):
        with open(a, "rb") as x, open(b, "rb") as y:
            if x.read() == y.read():
                continue
    os.makedirs(os.path.dirname(b), exist_ok=True)
    shutil.copyfile(a, b)
    shutil.copymode(a, b)
PY
    fail "the tree could not be copied from $source_root"
    finish
fi

# The only edits: the fourth row, then its archive.
"$py" - "$source_root/installer/core/PluginFormats.json" "$work/PluginFormats.json" <<'PY'
import json, sys
source, target = sys.argv[1:]
with open(source, encoding="utf-8") as f:
    table = json.load(f)
table["formats"].append({
    "name": "LV2",
    "settingsKey": "LV2_Path",
    "settingsPosition": len(table["formats"]),
    "extension": ".lv2",
    "bundle": "folder",
    "versionFolder": "Contents/x86_64-win",
    "word": "lv2",
    "entryPoint": "lv2_descriptor",
    "archive": "lv2.zip",
    "icon": "icon_lv2.svg",
    "defaultFolder": {"linux": "~/.lv2", "mac": "/Library/Audio/Plug-Ins/LV2", "windows": "C:/Program Files/Common Files/LV2"},
})
with open(target, "w", encoding="utf-8") as f:
    json.dump(table, f, indent=4)
    f.write("\n")
PY
cmp -s "$work/PluginFormats.json" "$tree/installer/core/PluginFormats.json" ||
    cp "$work/PluginFormats.json" "$tree/installer/core/PluginFormats.json"

[ -f "$tree/resources/icon_lv2.svg" ] || { fail "the tree has no resources/icon_lv2.svg for the new row"; finish; }

# The product's version and name, as the build reads them.
name=$(sed -nE 's/^set \(QF_PRODUCT_NAME "([^"]*)"\)/\1/p' "$tree/product.cmake")
version=$(sed -nE 's/^set \(QF_PRODUCT_VERSION "([^"]*)"\)/\1/p' "$tree/product.cmake")
maker=$(sed -nE 's/^set \(QF_MAKER_NAME "([^"]*)"\)/\1/p' "$tree/product.cmake")
maker_folder=$(sed -nE 's/^set \(QF_MAKER_FOLDER "([^"]*)"\)/\1/p' "$tree/product.cmake")
spaced=${name//_/ }
if ! "$py" "$tree/tools/make_archives.py" stand-ins --product "$name" --version "$version" --maker "$maker" \
    --out "$work/archives" >"$work/archives.log" 2>&1 || [ ! -f "$work/archives/lv2.zip" ]; then
    cat "$work/archives.log"
    fail "make_archives.py made no lv2.zip from the table's new row"
    finish
fi
pass "make_archives.py makes lv2.zip from the table's new row"
cmp -s "$work/archives/lv2.zip" "$tree/resources/lv2.zip" || cp "$work/archives/lv2.zip" "$tree/resources/lv2.zip"

# --- Rows the program could not use stop the configure, naming the row and
# what is wrong: a table of changes to the table (Python, on its list of rows
# f) and the words of the refusal.
refuse_row() {
    local label=$1 change=$2 expected=$3
    rm -rf "$work/table" && mkdir -p "$work/table"
    "$py" - "$tree/installer/core/PluginFormats.json" "$work/table/formats.json" <<PY
import json, sys
table = json.load(open(sys.argv[1], encoding="utf-8"))
f = table["formats"]
$change
json.dump(table, open(sys.argv[2], "w", encoding="utf-8"))
PY
    if cmake -DQF_FORMATS_FILE="$work/table/formats.json" -DQF_GENERATED_DIR="$work/table" \
        -P "$tree/installer/core/PluginFormats.cmake" >"$work/table.log" 2>&1; then
        fail "the table with $label was accepted"
    # CMake wraps a long message over lines: read it as one.
    elif tr -s ' \n' '  ' <"$work/table.log" | grep -qF -- "$expected"; then
        pass "the table with $label is refused: $(tr -s ' \n' '  ' <"$work/table.log" | grep -oE 'qf_installer: [^:]*: .*' | sed 's/ Call Stack.*//; s/ *$//')"
    else
        cat "$work/table.log"
        fail "the table with $label was refused without saying '$expected'"
    fi
}
refuse_row "a name that is no C++ name" 'f[3]["name"] = "LV 2"' "format 3 (LV 2): the name must be letters, digits and '_'"
refuse_row "a word two formats use" 'f[3]["word"] = "vst3"' "format 3 (LV2): another format has the word \"vst3\""
refuse_row "two formats at one place in the settings file" 'f[1]["settingsPosition"] = 1' "another format has the settingsPosition \"1\""
refuse_row "a folder bundle without the plug-in file's folder" 'f[2]["versionFolder"] = ""' "a folder bundle needs the versionFolder"
refuse_row "a quote in a settings key" 'f[0]["settingsKey"] = "VST3\"_Path"' "holds a quote, a backslash or a line end"
refuse_row "no default folder for Linux" 'del f[3]["defaultFolder"]["linux"]' "format 3 has no defaultFolder linux"

# --- The build, sharing the source tree's compiler cache.
# shellcheck disable=SC2034 # compiler-cache.sh reads root
root=$tree
if [ -e "$source_root/build-ccache" ] || mkdir -p "$source_root/build-ccache"; then
    ln -sfn "$(readlink -f "$source_root/build-ccache")" "$tree/build-ccache"
fi
# shellcheck disable=SC1091 # it sets launcher
source "$tree/tools/compiler-cache.sh"
# shellcheck disable=SC2154
if ! { cmake -S "$tree" -B "$tree/build" -DCMAKE_BUILD_TYPE=Release -DQF_BUILD_TESTS=ON "${launcher[@]}" &&
       cmake --build "$tree/build" -j"$jobs" --target qf_installer; } >"$work/build.log" 2>&1; then
    grep -E -B2 -A8 "error|Error" "$work/build.log" | head -n 80
    fail "the build with a fourth format failed"
    finish
fi
pass "the installer builds with a fourth format and no other edit"
grep -E "warning:" "$work/build.log" | sort -u

# --- The command line on the fourth format, without a display.
exe="$tree/build/qf_installer_artefacts/Release/qf_installer"
home="$work/home"
mkdir -p "$home/home" "$home/config" "$home/tmp"
run() {
    (unset DISPLAY WAYLAND_DISPLAY
     cd "$home" && HOME="$home/home" XDG_CONFIG_HOME="$home/config" TMPDIR="$home/tmp" "$exe" "$@") >"$work/run.log" 2>&1
}
bundle="$home/home/.lv2/$spaced.lv2"
plugin="$bundle/Contents/x86_64-win/$spaced.lv2"
settings="$home/config/$maker_folder/TollvanderwickSettings.txt"

if run --list && [ "$(grep -c $'\t' "$work/run.log")" -eq 4 ] && grep -qP '^LV2\tNOT INSTALLED' "$work/run.log"; then
    pass "--list shows LV2 as the fourth format"
else
    cat "$work/run.log"
    fail "--list does not show LV2 as the fourth format"
fi

if run --help && grep -qF -- "--lv2-dir DIR" "$work/run.log" && grep -qE "vst3, clap, aax and lv2" "$work/run.log" &&
    grep -qF "VST3, CLAP, AAX and LV2 plug-ins" "$work/run.log"; then
    pass "--help names the LV2 folder option and the word lv2"
else
    cat "$work/run.log"
    fail "--help does not name the fourth format"
fi

if run --install lv2 && [ -f "$plugin" ] && run --list && grep -qP "^LV2\tINSTALLED\t${version//./\\.}" "$work/run.log"; then
    pass "--install lv2 installs $spaced.lv2 into ~/.lv2, and --list reads its version"
else
    cat "$work/run.log"
    fail "--install lv2 did not install into the default folder"
fi

# The first three attributes stay as the file has always had them; the new one follows.
if "$py" - "$settings" "$home/home" <<'PY'; then
import re, sys
text = open(sys.argv[1], encoding="utf-8").read()
home = sys.argv[2]
keys = re.findall(r'\s([A-Za-z0-9_]+_Path)="([^"]*)"', text)
wanted = [("CLAP_Path", home + "/.clap"), ("VST3_Path", home + "/.vst3"), ("AAX_Path", home + "/.aax"), ("LV2_Path", home + "/.lv2")]
sys.exit(0 if keys == wanted else f"the settings file's folders are {keys}, not {wanted}")
PY
    pass "the settings file lists LV2_Path after the three formats' folders"
else
    cat "$settings"
    fail "the settings file does not hold LV2_Path where it belongs"
fi

given="$home/elsewhere"
if run --install lv2 --lv2-dir "$given" && [ -f "$given/$spaced.lv2/Contents/x86_64-win/$spaced.lv2" ]; then
    pass "--install lv2 --lv2-dir DIR installs into DIR"
else
    cat "$work/run.log"
    fail "--lv2-dir is not taken"
fi

if [ -d "$bundle" ] && run --uninstall lv2 && [ ! -e "$bundle" ] && run --list && grep -qP '^LV2\tNOT INSTALLED' "$work/run.log"; then
    pass "--uninstall lv2 removes the bundle"
else
    cat "$work/run.log"
    fail "--uninstall lv2 did not remove the bundle"
fi

finish
