#!/usr/bin/python3
"""The core's vectors in Chromium: the vector checker compiled to WebAssembly (an ES
module beside its .wasm) checks every case of the file written by the x87 build, inside
a page of its own served over a loopback HTTP server under the page's content security
policy. Passes when every case agrees; prints the checker's report.

Usage: vectors_test.py CHECKER_DIR VECTOR_FILE [--list]
  CHECKER_DIR holds core_vectors_web.mjs and core_vectors_web.wasm.
"""

import os
import sys

from devtools import Chromium, Site
from testing import TestFailure, TestRunner

TIME_LIMIT = 150.0
TESTS = TestRunner(TIME_LIMIT)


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


@TESTS.test()
def CoreVectorsInChromium(arguments):
    """Every case of the vector file the same in Chromium as in the x87 build."""
    if not os.path.isfile(arguments.vector_file):
        raise TestFailure(f"no vector file {arguments.vector_file}: the default build writes it (target core_vector_file)")
    check(arguments.checker_dir, arguments.vector_file)


def add_arguments(parser):
    parser.add_argument("checker_dir", help="the folder of core_vectors_web.mjs and core_vectors_web.wasm")
    parser.add_argument("vector_file", help="the vectors the x87 build wrote")


def start(arguments):
    return lambda name, function, options: function(arguments)


if __name__ == "__main__":
    sys.exit(TESTS.main(__doc__, start, add_arguments))
