#!/usr/bin/env bash
# The rebuild for another product, as a maker makes it: generates the product
# "Foo_Bar" 1.0.3 (its description, three small archives of stand-in binaries
# carrying 1.0.3.0, its own release notes, licence and logo), configures and
# builds a second installer with it in build-product/, and runs the unit and
# render tests and one unattended install there. Then it shows that the build refuses wrong archives:
# the check on its own for a table of wrong layouts, and one whole configure
# and build with an archive rooted at "Foo_Bar.vst3".
# Ends with "N passed, N failed" like the other stages.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${QF_JOBS:-$(nproc)}
py=/usr/bin/python3
out="$root/build-product"
product="$out/Foo_Bar"
passed=0
failed=0
skipped_total=0

pass() {
    echo "ok: $1"
    passed=$((passed + 1))
}
fail() {
    echo "FAILED: $1"
    failed=$((failed + 1))
}
finish() {
    echo "product stage: $passed passed, $failed failed, $skipped_total skipped"
    [ "$failed" -eq 0 ]
    exit
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out" "$product"

# --- The product, generated into a temporary folder and copied over the
# previous run's files only where they differ, so that a rerun rebuilds
# nothing it need not.
fresh="$work/Foo_Bar"
mkdir -p "$fresh"
cat >"$fresh/product.cmake" <<'CMAKE'
# A product for trying the rebuild: tools/test-product.sh writes it.
set (QF_PRODUCT_NAME "Foo_Bar")
set (QF_PRODUCT_VERSION "1.0.3")
set (QF_PRODUCT_PAGE_URL "https://www.example.org/foo-bar")
set (QF_MANUAL_URL "https://www.example.org/foo-bar/manual.pdf")
set (QF_MAKER_NAME "Brightmoor Audio")
set (QF_MAKER_FOLDER "Brightmoor")
set (QF_COPYRIGHT_YEAR "2027")
set (QF_CHAT_INVITE_URL "https://chat.example.org/brightmoor")
set (QF_SUPPORT_EMAIL "help@example.org")
set (QF_LICENCE_FILE "licence.txt")
set (QF_LOGO_FILE "brightmoor_logo.svg")
CMAKE
printf '%s\r\n' "# Foo Bar — Changelog" "" "## v1.0.3" "" \
    "- **Fix:** the filter no longer clicks when its cut-off is automated" \
    "- Presets load twice as fast" "- *New:* a dark theme" >"$fresh/CHANGELOG.md"
printf '%s\n' "FOO BAR LICENCE. By installing Foo Bar you accept these terms." "" \
    "1. You may install it on the computers you use. \"Foo Bar\" is a mark of Brightmoor Audio." >"$fresh/licence.txt"
cat >"$fresh/brightmoor_logo.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1000 131" width="100%" height="100%"><rect x="0" y="20" width="600" height="91" fill="#000000"/></svg>
SVG
if ! "$py" "$root/tools/make_archives.py" stand-ins --product Foo_Bar --version 1.0.3 --maker "Brightmoor Audio" \
    --out "$fresh" >"$work/archives.log" 2>&1; then
    cat "$work/archives.log"
    fail "the Foo_Bar archives could not be made"
    finish
fi
for file in "$fresh"/*; do
    cmp -s "$file" "$product/$(basename "$file")" || cp "$file" "$product/"
done

# --- The Foo_Bar build.
echo "-- building for Foo_Bar 1.0.3 in $out"
source "$root/tools/compiler-cache.sh"
if ! { cmake -S "$root" -B "$out" -DCMAKE_BUILD_TYPE=Release -DQF_BUILD_TESTS=ON -DQF_PRODUCT_DIR="$product" "${launcher[@]}" &&
       cmake --build "$out" -j"$jobs" --target qf_installer unit_tests render_tests; } >"$work/build.log" 2>&1; then
    grep -E -B2 -A8 "error|Error" "$work/build.log" | head -n 80
    fail "the Foo_Bar build failed"
    finish
fi
pass "the Foo_Bar build"
grep -E "warning:" "$work/build.log" | sort -u

# The unit and render tests, all of them: those that pin the demo product's own
# data skip themselves, visibly, and are counted as skipped, not as passed.
for suite in unit_tests render_tests; do
    (cd "$work" && HOME="$work" XDG_CONFIG_HOME="$work/config" TMPDIR="$work" \
        "$out/tests/$suite" --gtest_brief=1) >"$work/$suite.log" 2>&1
    status=$?
    ran=$(sed -nE 's/^\[==========\] ([0-9]+) tests? from .* ran.*/\1/p' "$work/$suite.log" | tail -n 1)
    good=$(sed -nE 's/^\[  PASSED  \] ([0-9]+) tests?\..*/\1/p' "$work/$suite.log" | tail -n 1)
    skipped=$(sed -nE 's/^\[  SKIPPED \] ([0-9]+) tests?[.,].*/\1/p' "$work/$suite.log" | tail -n 1)
    ran=${ran:-0}
    bad=$((ran - ${good:-0} - ${skipped:-0}))
    [ "$status" -ne 0 ] && [ "$bad" -eq 0 ] && bad=1
    echo "-- $suite for Foo_Bar: $((ran - bad - ${skipped:-0})) passed, $bad failed, ${skipped:-0} skipped (demo data)"
    [ "$bad" -eq 0 ] || grep -E '^\[  FAILED  \]' "$work/$suite.log"
    passed=$((passed + ran - bad - ${skipped:-0}))
    failed=$((failed + bad))
    skipped_total=$((skipped_total + ${skipped:-0}))
done

# --- One unattended install of the rebuilt product, without a display: the
# bundles land under their space names and read back as this product's version.
cli_home="$work/cli"
mkdir -p "$cli_home/home" "$cli_home/config" "$cli_home/tmp"
exe="$out/qf_installer_artefacts/Release/qf_installer"
if (unset DISPLAY WAYLAND_DISPLAY
    HOME="$cli_home/home" XDG_CONFIG_HOME="$cli_home/config" TMPDIR="$cli_home/tmp" "$exe" --install all &&
    HOME="$cli_home/home" XDG_CONFIG_HOME="$cli_home/config" TMPDIR="$cli_home/tmp" "$exe" --list) >"$work/cli.log" 2>&1 &&
    [ -f "$cli_home/home/.vst3/Foo Bar.vst3/Contents/x86_64-win/Foo Bar.vst3" ] &&
    [ -f "$cli_home/home/.clap/Foo Bar.clap" ] &&
    [ -f "$cli_home/home/.aax/Foo Bar.aaxplugin/Contents/x64/Foo Bar.aaxplugin" ] &&
    [ -f "$cli_home/config/Brightmoor/TollvanderwickSettings.txt" ] &&
    [ "$(grep -cP '^(VST3|CLAP|AAX)\tINSTALLED\t1\.0\.3\.0\t' "$work/cli.log")" -eq 3 ]; then
    pass "qf_installer --install all installs Foo Bar's three bundles, and --list reads them as 1.0.3.0"
else
    cat "$work/cli.log"
    fail "the unattended install of Foo_Bar"
fi

# --- A maker's road: bundle folders as a plug-in build leaves them, named with
# the underscore, packed by make_archives.py into the very archives above.
"$py" - "$product" "$work/bundles" <<'PY'
import os, sys, zipfile
product, bundles = sys.argv[1:]
for fmt in ("vst3", "clap", "aax"):
    with zipfile.ZipFile(os.path.join(product, fmt + ".zip")) as z:
        for info in z.infolist():
            name = os.path.join(bundles, *info.filename.replace("Foo Bar", "Foo_Bar").split("\\"))
            if info.filename.endswith("\\"):
                os.makedirs(name, exist_ok=True)
                continue
            os.makedirs(os.path.dirname(name), exist_ok=True)
            with open(name, "wb") as f:
                f.write(z.read(info))
PY
b="$work/bundles"
if "$py" "$root/tools/make_archives.py" pack --product Foo_Bar --version 1.0.3 --vst3 "$b/Foo_Bar.vst3" \
    --clap "$b/Foo_Bar.clap" --aax "$b/Foo_Bar.aaxplugin" --out "$work/packed" >"$work/pack.log" 2>&1 &&
    cmp "$work/packed/vst3.zip" "$product/vst3.zip" && cmp "$work/packed/clap.zip" "$product/clap.zip" &&
    cmp "$work/packed/aax.zip" "$product/aax.zip"; then
    pass "make_archives.py pack writes Foo_Bar's archives from bundle folders named Foo_Bar.*"
else
    cat "$work/pack.log"
    fail "make_archives.py pack did not write the same archives from the bundle folders"
fi
if "$py" "$root/tools/make_archives.py" pack --product Foo_Bar --version 1.0.4 --vst3 "$b/Foo_Bar.vst3" \
    --clap "$b/Foo_Bar.clap" --aax "$b/Foo_Bar.aaxplugin" --out "$work/packed" >"$work/pack.log" 2>&1; then
    fail "make_archives.py pack accepted plug-in files of 1.0.3.0 for the version 1.0.4"
elif grep -qF "carries version 1.0.3.0; the product version is 1.0.4" "$work/pack.log"; then
    pass "make_archives.py pack refuses plug-in files of another version"
else
    cat "$work/pack.log"
    fail "make_archives.py pack refused the wrong version without saying so"
fi

# --- Wrong archives. Each case rewrites one of Foo_Bar's good archives and
# names the words the refusal must contain.
refuse() {
    local label=$1 format=$2 expected=$3 script=$4
    mkdir -p "$work/case"
    cp "$product"/{vst3,clap,aax}.zip "$work/case/"
    "$py" - "$work/case/$format.zip" <<PY
import sys, zipfile
path = sys.argv[1]
with zipfile.ZipFile(path) as z:
    entries = [(i.filename, z.read(i)) for i in z.infolist()]
$script
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
    for name, data in entries:
        z.writestr(name, data)
PY
    if "$py" "$root/resources/check_archives.py" --product Foo_Bar \
        --vst3 "$work/case/vst3.zip" --clap "$work/case/clap.zip" --aax "$work/case/aax.zip" >"$work/case.log" 2>&1; then
        fail "the check accepted $label"
    elif grep -qF -- "$expected" "$work/case.log"; then
        pass "the check refuses $label: $(cat "$work/case.log")"
    else
        fail "the check refused $label without saying '$expected': $(cat "$work/case.log")"
    fi
}
refuse "an AAX bundle named with the underscore" aax "entry 'Foo_Bar.aaxplugin\\Contents\\' is not below 'Foo Bar.aaxplugin'" \
    'entries = [(n.replace("Foo Bar", "Foo_Bar"), d) for n, d in entries]'
refuse "a VST3 plug-in file named with the underscore" vst3 "no entry 'Foo Bar.vst3\\Contents\\x86_64-win\\Foo Bar.vst3'" \
    'entries = [(n.replace("x86_64-win\\Foo Bar", "x86_64-win\\Foo_Bar"), d) for n, d in entries]'
refuse "a CLAP plug-in inside a folder" clap "is not the plug-in file 'Foo Bar.clap'" \
    'entries = [("Foo Bar.clap\\" + n, d) for n, d in entries]'
refuse "an entry outside the bundle" vst3 "entry 'readme.txt' is not below 'Foo Bar.vst3'" \
    'entries.append(("readme.txt", b"x"))'
refuse "a '..' entry" vst3 "climbs out with '..'" \
    'entries.append(("Foo Bar.vst3\\..\\..\\evil.dll", b"x"))'
refuse "an absolute entry" aax "is an absolute path" \
    'entries.append(("\\Windows\\evil.dll", b"x"))'
refuse "a duplicate entry" vst3 "duplicates" \
    'entries.append((entries[1][0].upper(), b"x"))'
mkdir -p "$work/case" && printf 'not a zip' >"$work/case/clap.zip"
if "$py" "$root/resources/check_archives.py" --product Foo_Bar --vst3 "$product/vst3.zip" \
    --clap "$work/case/clap.zip" --aax "$product/aax.zip" >"$work/case.log" 2>&1; then
    fail "the check accepted a file that is no zip"
elif grep -qF "not a readable zip archive" "$work/case.log"; then
    pass "the check refuses a file that is no zip"
else
    fail "the check refused a file that is no zip without saying so: $(cat "$work/case.log")"
fi

# The whole road once: a product folder whose VST3 archive is rooted at
# "Foo_Bar.vst3" configures, and its build stops at the check with the message.
wrong="$out/wrong-product"
mkdir -p "$wrong"
cp "$product"/* "$wrong/"
"$py" - "$wrong/vst3.zip" <<'PY'
import sys, zipfile
path = sys.argv[1]
with zipfile.ZipFile(path) as z:
    entries = [(i.filename.replace("Foo Bar", "Foo_Bar"), z.read(i)) for i in z.infolist()]
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
    for name, data in entries:
        z.writestr(name, data)
PY
expected="archive $wrong/vst3.zip: entry 'Foo_Bar.vst3\\Contents\\' is not below 'Foo Bar.vst3', the bundle name for the product 'Foo_Bar'"
if ! cmake -S "$root" -B "$out/wrong-build" -DCMAKE_BUILD_TYPE=Release -DQF_BUILD_TESTS=OFF -DQF_PRODUCT_DIR="$wrong" >"$work/wrong.log" 2>&1; then
    cat "$work/wrong.log"
    fail "the product with a wrong archive did not even configure"
elif cmake --build "$out/wrong-build" --target qf_check_archives >>"$work/wrong.log" 2>&1; then
    fail "the build accepted a VST3 archive rooted at Foo_Bar.vst3"
elif grep -qF -- "$expected" "$work/wrong.log"; then
    pass "the build refuses a VST3 archive rooted at Foo_Bar.vst3: $(grep -F "qf_installer: archive" "$work/wrong.log")"
else
    grep -E "qf_installer|rror" "$work/wrong.log"
    fail "the build failed on the wrong archive without the expected message"
fi

finish
