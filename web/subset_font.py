#!/usr/bin/python3
"""The page's font: DejaVu Sans Condensed cut down to the characters French text uses
(Basic Latin, Latin-1, the oe ligatures, typographic quotes, the ellipsis, the euro sign
and the zero-width space the error box breaks long words with), as WOFF for the page, or
as plain TrueType for the Windows program, which carries it as a resource (OUTPUT.ttf).
The page's hints are dropped: browsers draw text of this size without them, and without
them the widths of the captions do not change with the hinting of the system that draws
them. The Windows program's are kept: Windows draws TrueType text at this size with the
font's own hints, and a face without them is hinted by FreeType's auto-hinter under wine,
whose wider glyphs (7 pixels for an "a" of 6) break the rank's label on three lines.

Usage: subset_font.py DejaVuSansCondensed.ttf OUTPUT.woff|OUTPUT.ttf
"""
import sys

from fontTools import subset

LATIN = "U+0020-007E,U+00A0-00FF,U+0152-0153,U+0178,U+200B,U+2018-2019,U+201C-201D,U+2026,U+20AC"


def main(source, output):
    windows = output.endswith(".ttf")
    flavor = [] if windows else ["--flavor=woff", "--no-hinting"]
    subset.main([source, f"--unicodes={LATIN}", "--drop-tables+=FFTM", *flavor, f"--output-file={output}"])


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
