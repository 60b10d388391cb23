#!/usr/bin/python3
"""The core's vectors in Chromium: the vector checker compiled to WebAssembly (an ES
module beside its .wasm) checks every case of the file written by the x87 build, inside
a page of its own served over a loopback HTTP server under the page's content security
policy. Passes when every case agrees; prints the checker's report.

Usage: vectors_test.py CHECKER_DIR VECTOR_FILE
  CHECKER_DIR holds core_vectors_web.mjs and core_vectors_web.wasm.
"""

import os
import sys

from devtools import Chromium, Site
from testing import TestFailure, bound_run, unbound_run

TIME_LIMIT = 150.0


def check(checker_dir, vector_file):
    here = os.path.dirname(os.path.abspath(__file__))
    files = {f"/{name}": os.path.join(here, name) for name in ("vectors.html", "vectors.mjs", "vectors.svg")}
    files["/vectors.txt"] = vector_file
    with Chromium() as browser, Site(checker_dir, files) as site:
        page = browser.new_page()
        page.open(f"{site.origin}/vectors.html", ready=False)
        result = page.evaluate("window.vectorsChecked", await_promise=True, timeout=TIME_LIMIT)
        print("\n".join(result["lines"]))
        page.check_faults()
        foreign = [url for url in page.requests if not url.startswith(site.origin + "/")]
        if foreign:
            raise TestFailure(f"requests to another origin: {foreign}")
        if result["status"] != 0:
            raise TestFailure(f"the checker ended with status {result['status']}")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    if not os.path.isfile(sys.argv[2]):
        print(f"FAIL: no vector file {sys.argv[2]}: the default build writes it (target core_vector_file)")
        return 1
    bound_run(TIME_LIMIT)
    try:
        check(sys.argv[1], sys.argv[2])
    except TestFailure as error:
        print(f"FAIL: {error}")
        return 1
    finally:
        unbound_run()
    print("PASS: every case the same in Chromium")
    return 0


if __name__ == "__main__":
    sys.exit(main())
