#!/usr/bin/python3
"""The page's font: DejaVu Sans Condensed cut down to the characters French text uses
(Basic Latin, Latin-1, the oe ligatures, typographic quotes, the ellipsis, the euro sign
and the zero-width space the error box breaks long words with), as WOFF for the page, or
as plain TrueType for the Windows program, which carries it as a resource (OUTPUT.ttf).
Hints are dropped: browsers draw text of this size without them, and without them the
widths of the captions do not change with the hinting of the system that draws them.

Usage: subset_font.py DejaVuSansCondensed.ttf OUTPUT.woff|OUTPUT.ttf
"""
import sys

from fontTools import subset

LATIN = "U+0020-007E,U+00A0-00FF,U+0152-0153,U+0178,U+200B,U+2018-2019,U+201C-201D,U+2026,U+20AC"


def main(source, output):
    flavor = [] if output.endswith(".ttf") else ["--flavor=woff"]
    subset.main([source, f"--unicodes={LATIN}", "--no-hinting", "--drop-tables+=FFTM", *flavor, f"--output-file={output}"])


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
