#!/usr/bin/env bash
# Regenerates every generated file in resources/ and the PE fixtures of the
# version-detection tests. The outputs are committed, so the normal build needs
# neither the cross compiler nor this script; run it after changing the
# artwork, the fonts' source package or the stand-in plug-in binaries.
# Needs Debian's python3-fonttools, fonts-comfortaa and the mingw-w64 tools
# (all in tools/install-deps.sh). Rebuilds are byte-identical.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# Debian's interpreter: it is the one that sees python3-fonttools.
py=/usr/bin/python3

"$py" "$here/make_fonts.py"
"$py" "$here/make_icons.py"
"$py" "$here/make_artwork.py"
# The version-detection fixtures alone: make_archives.py --fixtures-only
"$py" "$here/make_archives.py"
