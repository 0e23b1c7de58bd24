#!/usr/bin/env bash
# The rebuild for another product, as a maker makes it.
#
#   tools/test-product.sh DIR   builds an installer for the product folder DIR
#       (its product.cmake, archives, release notes, licence and logo) in
#       build-product-<folder name>/ and runs every unit, render, command-line
#       and window test against it, and one unattended install; the tests that
#       pin the demo product's own data skip themselves and are counted as
#       skipped.
#   tools/test-product.sh       the same for the product "Foo_Bar" 1.0.3, which
#       it generates (three small archives of stand-in binaries carrying
#       1.0.3.0, its own LF-ended release notes, licence and logo) in
#       build-product/; then it shows that the build refuses what would reach
#       users wrong: tables of wrong archives, wrong versions and texts that
#       are not UTF-8 for the checks on their own, one whole configure and
#       build for each kind, make_archives.py pack's cases, and the version
#       block read back for makers' names beyond ASCII.
# Ends with "N passed, N failed" like the other stages.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${QF_JOBS:-$(nproc)}
py=/usr/bin/python3
# shellcheck source=tools/counted-checks.sh
source "$(dirname "$0")/counted-checks.sh"
skipped=0
finish() {
    echo "-- $skipped of the tests above skipped themselves (they pin the demo product's data)"
    echo "product stage: $passed passed, $failed failed, $skipped skipped"
    [ "$failed" -eq 0 ]
    exit
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ $# -gt 0 ]; then
    [ -f "$1/product.cmake" ] || { echo "test-product.sh: $1 holds no product.cmake" >&2; exit 2; }
    product=$(cd "$1" && pwd)
    out="$root/build-product-$(basename "$product")"
    own=1
else
    out="$root/build-product"
    product="$out/Foo_Bar"
    own=0
fi
mkdir -p "$out"

if [ "$own" -eq 0 ]; then
mkdir -p "$product"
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
# LF line ends, long enough to scroll in its panel as the demo's notes do, and
# with CJK letters the embedded typeface lacks.
{
    printf '%s\n' "# Foo Bar — Changelog" "" "## v1.0.3" "" \
        "- **Fix:** the filter no longer clicks when its cut-off is automated" \
        "- Presets load twice as fast" "- *New:* a dark theme" \
        "- *New:* presets named in Japanese (音色・音楽) keep their names"
    for i in $(seq 1 30); do printf -- '- **Fix:** preset %d keeps its name when saved twice\n' "$i"; done
} >"$fresh/CHANGELOG.md"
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

fi

# The product's names, as its description gives them.
cat >"$work/read.cmake" <<'CMAKE'
include ("${PRODUCT_FILE}")
foreach (name QF_PRODUCT_NAME QF_PRODUCT_VERSION QF_MAKER_NAME QF_MAKER_FOLDER)
    execute_process (COMMAND "${CMAKE_COMMAND}" -E echo "${name}=${${name}}")
endforeach ()
CMAKE
while IFS='=' read -r key value; do
    case $key in
        QF_PRODUCT_NAME) name=$value ;;
        QF_PRODUCT_VERSION) version=$value ;;
        QF_MAKER_NAME) maker=$value ;;
        QF_MAKER_FOLDER) maker_folder=$value ;;
    esac
done < <(cmake -DPRODUCT_FILE="$product/product.cmake" -P "$work/read.cmake")
spaced=${name//_/ }

# --- The product's build.
echo "-- building for $name $version by $maker in $out"
source "$root/tools/compiler-cache.sh"
if ! { cmake -S "$root" -B "$out" -DCMAKE_BUILD_TYPE=Release -DQF_BUILD_TESTS=ON -DQF_PRODUCT_DIR="$product" "${launcher[@]}" &&
       cmake --build "$out" -j"$jobs" --target qf_installer unit_tests render_tests; } >"$work/build.log" 2>&1; then
    grep -E -B2 -A8 "error|Error" "$work/build.log" | head -n 80
    fail "the $name build failed"
    finish
fi
pass "the $name build"
grep -E "warning:" "$work/build.log" | sort -u

# The unit and render tests, all of them: those that pin the demo product's own
# data skip themselves, visibly, and are counted as skipped.
for suite in unit_tests render_tests; do
    (cd "$work" && HOME="$work" XDG_CONFIG_HOME="$work/config" TMPDIR="$work" \
        "$out/tests/$suite" --gtest_brief=1) >"$work/$suite.log" 2>&1
    status=$?
    ran=$(sed -nE 's/^\[==========\] ([0-9]+) tests? from .* ran.*/\1/p' "$work/$suite.log" | tail -n 1)
    good=$(sed -nE 's/^\[  PASSED  \] ([0-9]+) tests?\..*/\1/p' "$work/$suite.log" | tail -n 1)
    skip=$(sed -nE 's/^\[  SKIPPED \] ([0-9]+) tests?[.,].*/\1/p' "$work/$suite.log" | tail -n 1)
    ran=${ran:-0} good=${good:-0} skip=${skip:-0}
    bad=$((ran - good - skip))
    [ "$status" -ne 0 ] && [ "$bad" -eq 0 ] && bad=1
    echo "-- $suite for $name: $good passed, $skip skipped (demo data), $bad failed"
    [ "$skip" -eq 0 ] || grep -E '^\[  SKIPPED \] [A-Za-z]' "$work/$suite.log"
    [ "$bad" -eq 0 ] || grep -E '^\[  FAILED  \] [A-Za-z]' "$work/$suite.log"
    passed=$((passed + good))
    skipped=$((skipped + skip))
    failed=$((failed + bad))
done

# The command-line and window tests, through ctest as the build registers them
# (the window tests one at a time: they share the display).
for selection in '^cli\.' '^window\.'; do
    (cd "$work" && HOME="$work" XDG_CONFIG_HOME="$work/config" TMPDIR="$work" \
        ctest --test-dir "$out" -R "$selection" -j1 --output-on-failure) >"$work/ctest.log" 2>&1
    while read -r test_name result; do
        case $result in
            Passed) pass "$test_name for $name" ;;
            Skipped) echo "skipped: $test_name for $name (demo data)"; skipped=$((skipped + 1)) ;;
            *) fail "$test_name for $name ($result)" ;;
        esac
    done < <(sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) \.*[ *]*([A-Za-z]+).*/\1 \2/p' "$work/ctest.log")
    grep -qE '^ *[0-9]+/[0-9]+ Test' "$work/ctest.log" || { cat "$work/ctest.log"; fail "no test matched $selection"; }
    # A window test says at which step and on what check it failed.
    grep -qE '\*\*\*(Failed|Timeout|Exception)|Failed  ' "$work/ctest.log" &&
        grep -E 'FAIL in step|^ *[0-9]+/[0-9]+ Test .*(Failed|Timeout)' "$work/ctest.log" &&
        sed -n '/The following tests FAILED/,$p' "$work/ctest.log"
done

# --- One unattended install of the rebuilt product, without a display: the
# bundles land under their space names and read back as this product's version.
cli_home="$work/cli"
mkdir -p "$cli_home/home" "$cli_home/config" "$cli_home/tmp"
exe="$out/qf_installer_artefacts/Release/qf_installer"
if (unset DISPLAY WAYLAND_DISPLAY
    HOME="$cli_home/home" XDG_CONFIG_HOME="$cli_home/config" TMPDIR="$cli_home/tmp" "$exe" --install all &&
    HOME="$cli_home/home" XDG_CONFIG_HOME="$cli_home/config" TMPDIR="$cli_home/tmp" "$exe" --list) >"$work/cli.log" 2>&1 &&
    [ -f "$cli_home/home/.vst3/$spaced.vst3/Contents/x86_64-win/$spaced.vst3" ] &&
    [ -f "$cli_home/home/.clap/$spaced.clap" ] &&
    [ -f "$cli_home/home/.aax/$spaced.aaxplugin/Contents/x64/$spaced.aaxplugin" ] &&
    [ -f "$cli_home/config/$maker_folder/TollvanderwickSettings.txt" ] &&
    [ "$(grep -cP "^(VST3|CLAP|AAX)\tINSTALLED\t${version//./\\.}(\\.[0-9]+)*\t" "$work/cli.log")" -eq 3 ]; then
    pass "qf_installer --install all installs $spaced's three bundles, and --list reads them as $version"
else
    cat "$work/cli.log"
    fail "the unattended install of $name"
fi

# --- The version block for makers' names beyond ASCII (needs the cross tools).
if command -v x86_64-w64-mingw32-windres >/dev/null; then
    bash "$root/tests/windows/test_version_block.sh" >"$work/version-block.log" 2>&1
    status=$?
    grep -E '^(ok|FAILED):' "$work/version-block.log"
    counts=$(tail -n 1 "$work/version-block.log")
    passed=$((passed + $(sed -nE 's/^([0-9]+) passed.*/\1/p' <<<"$counts")))
    failed=$((failed + $(sed -nE 's/.* ([0-9]+) failed$/\1/p' <<<"$counts")))
    [ "$status" -eq 0 ] || [ -n "$(sed -nE 's/.* ([1-9][0-9]*) failed$/\1/p' <<<"$counts")" ] || fail "the version-block test did not finish"
fi

# A maker's own product ends here; the tables below rewrite Foo_Bar's files.
[ "$own" -eq 0 ] || finish

# --- A maker's road: bundle folders as a plug-in build leaves them, named with
# the underscore, their files dated as the archives' entries are, packed by
# make_archives.py into the very archives above (pack keeps the files' times).
"$py" - "$product" "$work/bundles" <<'PY'
import os, sys, time, zipfile
product, bundles = sys.argv[1:]
dated = []
for fmt in ("vst3", "clap", "aax"):
    with zipfile.ZipFile(os.path.join(product, fmt + ".zip")) as z:
        for info in z.infolist():
            name = os.path.join(bundles, *info.filename.replace("Foo Bar", "Foo_Bar").split("\\"))
            dated.append((name.rstrip(os.sep), time.mktime(info.date_time + (0, 0, -1))))
            if info.filename.endswith("\\"):
                os.makedirs(name, exist_ok=True)
                continue
            os.makedirs(os.path.dirname(name), exist_ok=True)
            with open(name, "wb") as f:
                f.write(z.read(info))
for name, when in reversed(dated):
    os.utime(name, (when, when))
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

# pack's table: a version, what to do to the bundles first (Python, with b the
# bundles' folder and version(path, a, b, c, d) setting a plug-in's version),
# and "packed" or the words of the refusal. A packed case must hold the
# bundles' names and times as they are, and pass the build's archive check.
pack_case() {
    local label=$1 version=$2 script=$3 expected=$4
    rm -rf "$work/pack-case" && cp -a "$b" "$work/pack-case"
    "$py" - "$work/pack-case" <<PY
import os, struct, sys, time
b = sys.argv[1]
def version(path, *fields):
    data = open(path, "rb").read()
    at = data.find(struct.pack("<I", 0xFEEF04BD))
    fixed = struct.pack("<II", (fields[0] << 16) | fields[1], (fields[2] << 16) | fields[3])
    open(path, "wb").write(data[:at + 8] + fixed + data[at + 16:])
$script
PY
    local c="$work/pack-case"
    if "$py" "$root/tools/make_archives.py" pack --product Foo_Bar --version "$version" --vst3 "$c/Foo_Bar.vst3" \
        --clap "$c/Foo_Bar.clap" --aax "$c/Foo_Bar.aaxplugin" --out "$work/pack-out" >"$work/pack.log" 2>&1; then
        if [ "$expected" != packed ]; then
            fail "make_archives.py pack accepted $label"
        elif ! "$py" - "$c" "$work/pack-out" >>"$work/pack.log" 2>&1 <<'PY'
import os, sys, time, zipfile
c, out = sys.argv[1:]
with zipfile.ZipFile(os.path.join(out, "vst3.zip")) as z:
    for info in z.infolist():
        parts = info.filename.split("\\")
        if info.filename.endswith("\\") or parts[-1].endswith(".vst3"):
            continue
        source = os.path.join(c, "Foo_Bar.vst3", *parts[1:])
        assert os.path.isfile(source), f"no source file for the entry {info.filename!r}"
        wanted = time.localtime(os.stat(source).st_mtime)[:6]
        wanted = wanted[:5] + (wanted[5] // 2 * 2,)
        assert info.date_time == wanted, f"{info.filename!r} dated {info.date_time}, its file {wanted}"
        assert info.filename.isascii() or info.flag_bits & 0x800, f"{info.filename!r} lacks the UTF-8 flag"
PY
        then
            cat "$work/pack.log"
            fail "make_archives.py pack packed $label, but not as the files are"
        elif "$py" "$root/resources/check_archives.py" --product Foo_Bar --version "$version" --vst3 "$work/pack-out/vst3.zip" \
            --clap "$work/pack-out/clap.zip" --aax "$work/pack-out/aax.zip" >>"$work/pack.log" 2>&1; then
            pass "make_archives.py pack packs $label"
        else
            cat "$work/pack.log"
            fail "make_archives.py pack packed $label into archives the build refuses"
        fi
    elif [ "$expected" = packed ]; then
        cat "$work/pack.log"
        fail "make_archives.py pack refused $label"
    elif grep -qF -- "$expected" "$work/pack.log"; then
        pass "make_archives.py pack refuses $label: $(tail -n 1 "$work/pack.log")"
    else
        cat "$work/pack.log"
        fail "make_archives.py pack refused $label without saying '$expected'"
    fi
}
plugins='for p in ("Foo_Bar.vst3/Contents/x86_64-win/Foo_Bar.vst3", "Foo_Bar.clap", "Foo_Bar.aaxplugin/Contents/x64/Foo_Bar.aaxplugin"): version(os.path.join(b, p), 1, 0, 3, 7)'
pack_case "plug-in files of another version" 1.0.4 "" "carries version 1.0.3.0; the product version is 1.0.4"
pack_case "a build number given and carried (1.0.3.7)" 1.0.3.7 "$plugins" packed
pack_case "a build number the plug-ins do not carry" 1.0.3.7 "" "carries version 1.0.3.0; the product version is 1.0.3.7"
pack_case "plug-ins with a build number for X.Y.Z" 1.0.3 "$plugins" packed
pack_case "a version field above 65535" 1.70000.3 "" "has a field above 65535"
pack_case "five version fields" 1.0.3.0.1 "" "is not X.Y.Z or X.Y.Z.B"
pack_case "a preset named with accents and CJK, and the files' own times" 1.0.3 '
d = os.path.join(b, "Foo_Bar.vst3", "Contents", "Resources", "Presets")
os.makedirs(d)
for name, when in (("Café Pad.vstpreset", 1700000000), ("音色 1.vstpreset", 1600000001)):
    open(os.path.join(d, name), "wb").write(b"preset")
    os.utime(os.path.join(d, name), (when, when))
os.utime(os.path.join(b, "Foo_Bar.vst3", "desktop.ini"), (1500000000, 1500000000))' packed

# --- The checks' tables share one ruling. rule_check WHAT LABEL EXPECTED QUOTE
# COMMAND... runs the check with its output in $work/check.log; EXPECTED is
# "accepted" (the check must pass) or the words its refusal must contain, and
# QUOTE how a refusal that says them is shown: "all" of it or its "first" line.
rule_check() {
    local what=$1 label=$2 expected=$3 quote=$4 log="$work/check.log"
    shift 4
    if "$@" >"$log" 2>&1; then
        if [ "$expected" = accepted ]; then
            pass "$what accepts $label"
        else
            fail "$what accepted $label"
        fi
    elif [ "$expected" = accepted ]; then
        fail "$what refused $label: $(cat "$log")"
    elif grep -qF -- "$expected" "$log"; then
        if [ "$quote" = first ]; then
            pass "$what refuses $label: $(head -n 1 "$log")"
        else
            pass "$what refuses $label: $(cat "$log")"
        fi
    else
        fail "$what refused $label without saying '$expected': $(cat "$log")"
    fi
}

# --- Wrong archives. Each case rewrites one of Foo_Bar's good archives and
# names the words the refusal must contain ("accepted": the check must pass).
# version(data, ms, ls) sets a plug-in file's fixed file version.
refuse() {
    local label=$1 format=$2 expected=$3 script=$4
    mkdir -p "$work/case"
    cp "$product"/{vst3,clap,aax}.zip "$work/case/"
    "$py" - "$work/case/$format.zip" "$root/tests/fixtures/pe" <<PY
import os, struct, sys, zipfile
path, fixtures = sys.argv[1:]
def version(data, ms, ls):
    at = data.find(struct.pack("<I", 0xFEEF04BD))
    return data[:at + 8] + struct.pack("<II", ms, ls) + data[at + 16:]
def plugin(entries, change):
    return [(n, change(d) if n.endswith(("x86_64-win\\Foo Bar.vst3", "Foo Bar.clap", "x64\\Foo Bar.aaxplugin")) else d)
            for n, d in entries]
with zipfile.ZipFile(path) as z:
    entries = [(i.filename, z.read(i)) for i in z.infolist()]
$script
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
    for name, data in entries:
        z.writestr(name, data)
PY
    rule_check "the check" "$label" "$expected" all "$py" "$root/resources/check_archives.py" --product Foo_Bar \
        --version 1.0.3 --vst3 "$work/case/vst3.zip" --clap "$work/case/clap.zip" --aax "$work/case/aax.zip"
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
refuse "a VST3 plug-in file of 1.0.2" vst3 \
    "entry 'Foo Bar.vst3\\Contents\\x86_64-win\\Foo Bar.vst3' carries version 1.0.2.0; the product version is 1.0.3" \
    'entries = plugin(entries, lambda d: version(d, 0x10000, 0x20000))'
refuse "an AAX plug-in file of 1.1.3" aax "carries version 1.1.3.0; the product version is 1.0.3" \
    'entries = plugin(entries, lambda d: version(d, 0x10001, 0x30000))'
refuse "a CLAP plug-in with no version resource" clap \
    "entry 'Foo Bar.clap' has no version resource; the installer reads the product version 1.0.3 there" \
    'entries = plugin(entries, lambda d: open(os.path.join(fixtures, "no_version.dll"), "rb").read())'
refuse "a CLAP plug-in that is no PE file" clap "entry 'Foo Bar.clap' has no version resource" \
    'entries = plugin(entries, lambda d: b"MZ" + bytes(200))'
refuse "a build number after the product's version (1.0.3.17)" vst3 accepted \
    'entries = plugin(entries, lambda d: version(d, 0x10000, 0x30011))'
mkdir -p "$work/case" && printf 'not a zip' >"$work/case/clap.zip"
if "$py" "$root/resources/check_archives.py" --product Foo_Bar --version 1.0.3 --vst3 "$product/vst3.zip" \
    --clap "$work/case/clap.zip" --aax "$product/aax.zip" >"$work/case.log" 2>&1; then
    fail "the check accepted a file that is no zip"
elif grep -qF "not a readable zip archive" "$work/case.log"; then
    pass "the check refuses a file that is no zip"
else
    fail "the check refused a file that is no zip without saying so: $(cat "$work/case.log")"
fi

# --- Texts that are not UTF-8. Each case writes one file of Foo_Bar's from
# Python bytes; the refusal names the file and the first wrong byte's offset.
text_case() {
    local label=$1 file=$2 bytes=$3 expected=$4
    rm -rf "$work/texts" && mkdir -p "$work/texts" && cp "$product"/* "$work/texts/"
    "$py" -c "import sys; open(sys.argv[1], 'wb').write($bytes)" "$work/texts/$file"
    rule_check "the text check" "$label" "$expected" all "$py" "$root/resources/check_texts.py" \
        "$work/texts/product.cmake" "$work/texts/licence.txt" "$work/texts/CHANGELOG.md"
}
text_case "a Latin-1 licence" licence.txt '"Voil\u00e0: that is J\u00fcrgen\n".encode("latin-1")' \
    "$work/texts/licence.txt is not UTF-8: byte offset 4 (line 1) holds 0xE0"
text_case "a Latin-1 maker name" product.cmake \
    'open(sys.argv[1], "rb").read() + "\nset (QF_MAKER_NAME \"Ostrander & S\u00f6hne\")\n".encode("cp1252")' \
    "$work/texts/product.cmake is not UTF-8"
text_case "release notes cut inside a letter" CHANGELOG.md '"# Notes\n\n- Gr\u00fc\u00dfe".encode()[:-2]' \
    "CHANGELOG.md is not UTF-8: byte offset 15 (line 3) holds 0xC3"
text_case "UTF-8 texts with accents and CJK" licence.txt '"Voil\u00e0, J\u00fcrgen, Gr\u00fc\u00dfe, \u97f3\u697d\n".encode()' accepted

# --- Names the screen cannot show whole: the check on its own, a table of a
# product and a maker name, and the words the refusal must contain.
name_case() {
    local label=$1 product_name=$2 maker_name=$3 expected=$4
    rule_check "the name check" "$label" "$expected" first "$py" "$root/resources/check_names.py" \
        --font "$root/resources/SF-Pro-Rounded-Regular.otf" --product "$product_name" --maker "$maker_name" --year 2027
}
name_case "Foo_Bar by Brightmoor Audio" Foo_Bar "Brightmoor Audio" accepted
name_case "a maker named Ostrander & Söhne" Quux_Synth "Ostrander & Söhne" accepted
name_case "a product name of 31 characters" Quux_Synth_Professional_Edition "Ostrander Sound" \
    "the product name \"Quux_Synth_Professional_Edition\" is too long for the screen's header: \"QUUX SYNTH PROFESSIONAL EDITION DEMO\" does not fit its box of 92 units even with its letters condensed to 70%; at most 18 of its 31 characters fit"
name_case "a product name of 250 characters" "$(printf 'Q%.0s' $(seq 1 250))" "Ostrander Sound" "is too long for the release notes' title, beside the close X"
name_case "a long maker name" Quux_Synth "Ostrander & Söhne Tonstudio und Klangwerkstatt GmbH" \
    "the maker name \"Ostrander & Söhne Tonstudio und Klangwerkstatt GmbH\" is too long for the support panel's about heading"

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

# And the text check in a whole configure: a Latin-1 licence stops it.
latin="$out/latin-product"
rm -rf "$latin" && mkdir -p "$latin" && cp "$product"/* "$latin/"
printf 'Gr\xfc\xdfe aus K\xf6ln.\n' >"$latin/licence.txt"
if cmake -S "$root" -B "$out/latin-build" -DCMAKE_BUILD_TYPE=Release -DQF_BUILD_TESTS=OFF -DQF_PRODUCT_DIR="$latin" >"$work/latin.log" 2>&1; then
    fail "the configure accepted a Latin-1 licence"
elif grep -qF "$latin/licence.txt is not UTF-8: byte offset 2 (line 1) holds 0xFC" "$work/latin.log"; then
    pass "the configure refuses a Latin-1 licence: $(grep -F "not UTF-8" "$work/latin.log")"
else
    cat "$work/latin.log"
    fail "the configure failed on a Latin-1 licence without naming its file and offset"
fi

finish
