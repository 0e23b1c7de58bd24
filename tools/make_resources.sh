#!/usr/bin/env bash
# Regenerates the generated files in resources/ (fonts, icons, artwork) and the
# PE fixtures of the version-detection tests. The outputs are committed, so the
# normal build needs neither the cross compiler nor this script; run it after
# changing the artwork, the fonts' source package or the stand-in binaries.
#
#   make_resources.sh                  fonts, icons, artwork and fixtures
#   make_resources.sh --demo-archives  also the demo product's three archives,
#                                      written over resources/*.zip
#
# The archives are a product's own: they are only made when asked, so a maker
# who keeps its archives in resources/ never loses them. A maker's archives
# come from tools/make_archives.py pack (see README).
# Needs Debian's python3-fonttools, fonts-comfortaa and the mingw-w64 tools
# (all in tools/install-deps.sh all). Rebuilds are byte-identical.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
# Debian's interpreter: it is the one that sees python3-fonttools.
py=/usr/bin/python3

demo_archives=0
for arg in "$@"; do
    case "$arg" in
        --demo-archives) demo_archives=1 ;;
        *)
            echo "usage: $0 [--demo-archives]" >&2
            exit 2
            ;;
    esac
done

"$py" "$here/make_fonts.py"
"$py" "$here/make_icons.py"
"$py" "$here/make_artwork.py"
"$py" "$here/make_archives.py" fixtures
if [ "$demo_archives" -eq 1 ]; then
    "$py" "$here/make_archives.py" demo --out "$root/resources"
fi
