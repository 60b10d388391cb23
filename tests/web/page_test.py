#!/usr/bin/python3
"""The web page in each browser engine, used as a person uses it: keys typed and clicks
made through the engine's automation protocol, controls found by role and accessible name
as the engine's accessibility computes them, pixels read from screenshots. The engines
(--engine) are Debian's Chromium over the DevTools protocol (devtools.py), Firefox over
WebDriver BiDi (bidi.py) and WebKit over W3C WebDriver (webdriver.py); each gives the same
page interface, so that a test is written once. Each test below names the behaviour it
proves; each runs in a browser of its own on a page opened from disk (file://), or from
the site's folder over a loopback HTTP server where its name says so. Any uncaught
exception, console error or warning, `securitypolicyviolation` or Content Security Policy
report of the browser's audits fails the test. What an engine cannot do (touch input, a
browser's own manifest parser) the test says, and checks the rest; a test with nothing
left to check in an engine is skipped there with its reason.

What the page must show is read from the rows exported at build time (controls.json
beside the page, through tests/support/python/layout.py: both windows' captions, places, controls, tab
positions, accessible names and gauge colours) and from tests/support/python/worked_example.py;
nothing of the window's table is copied here.

The driver and what the areas share are in page_session.py; the behaviours, one file per
area: page_window.py (the window and its rules), page_address.py (the shared address),
page_offline.py (the site over HTTP, offline, the service worker), page_scenarios.py (the
scenarios every view shares), page_phones.py (phones and touch screens) and page_dark.py
(the dark scheme and the audits).

Usage: page_test.py WEB_DIR [TEST...] [--engine chromium|firefox|webkit] [--list] [--screenshots DIR]
  WEB_DIR holds puissance.html, site/ and controls.json (build-web/web).
"""

import importlib
import sys

from page_session import TESTS, add_arguments, start

# The areas, each of which registers its behaviours on the driver's runner when imported.
AREAS = ["page_window", "page_address", "page_offline", "page_scenarios", "page_phones", "page_dark"]
for area in AREAS:
    importlib.import_module(area)

if __name__ == "__main__":
    sys.exit(TESTS.main(__doc__, start, add_arguments))
