#!/usr/bin/python3
"""The self-contained page, puissance.html, at most 150 KB (150,000 bytes) once compressed
by gzip -9: what a first visit downloads. Prints the size before and after.

Usage: page_size_test.py WEB_DIR
  WEB_DIR holds puissance.html (build-web/web).
"""

import os
import subprocess
import sys

SIZE_LIMIT = 150_000  # bytes of puissance.html after gzip -9


def gzip_size(path):
    """The size of a file compressed by gzip -9, in bytes."""
    return len(subprocess.run(["gzip", "-9", "-c", path], stdout=subprocess.PIPE, check=True).stdout)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    page = os.path.join(sys.argv[1], "puissance.html")
    compressed = gzip_size(page)
    print(f"puissance.html: {os.path.getsize(page):,} bytes, {compressed:,} after gzip -9 (limit {SIZE_LIMIT:,})")
    if compressed > SIZE_LIMIT:
        print(f"FAIL: {compressed - SIZE_LIMIT:,} bytes over the limit")
        return 1
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
