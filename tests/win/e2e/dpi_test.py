#!/usr/bin/env python3
"""The Windows program at 96, 120, 144 and 192 dots per inch under wine.

In a wine prefix of the run's own (a copy of the build's, tests/support/python/wine_session.py),
wine's density (HKCU\\Control Panel\\Desktop LogPixels: 0x60, 0x78, 0x90, 0xC0) is set and
the wine server restarted before each start of the program, with no window manager. Read
from inside wine by WinProbe.exe, at each density:
  * the main window reports that density (GetDpiForWindow);
  * its outer and client sizes are the 96-dpi run's times density / 96;
  * every edit field and button keeps its place and size, times density / 96;
  * the wrapped label (the rank's) shows its text on two lines, each as wide as at 96 dpi
    times density / 96 (its ink in the screenshot): a font that grows faster than the
    label wraps the text elsewhere and cuts its end off;
and a screenshot of the main window is saved in the --screenshots folder (main-DPI.png).
The prefix is set back to 96 at the end.

Usage: dpi_test.py --program Puissance.exe --probe WinProbe.exe [--screenshots DIR]
"""

import os
import sys
import time

from testing import Picture, TestFailure, TestRunner
from wine_session import WineSession
import window_facts as facts

TIME_LIMIT = 380.0
TESTS = TestRunner(TIME_LIMIT)
DENSITIES = (96, 120, 144, 192)


def close_enough(actual, expected, slack):
    return abs(actual - expected) <= slack


def ink_lines(picture, rect):
    """The text lines inked in a rectangle of a picture: (top, bottom, left, right) of
    each band of rows holding dark pixels."""
    x0, y0, width, height = rect
    lines = []
    for y in range(max(y0, 0), min(y0 + height, picture.height)):
        dark = [x for x in range(max(x0, 0), min(x0 + width, picture.width)) if sum(picture.pixel(x, y)) < 300]
        if not dark:
            continue
        if lines and lines[-1][1] >= y - 3:  # a gap of two light rows stays in the line (a descender)
            top, _, left, right = lines[-1]
            lines[-1] = (top, y, min(left, dark[0]), max(right, dark[-1]))
        else:
            lines.append((y, y, dark[0], dark[-1]))
    return lines


def wrapped_label(main):
    """The probe's child for the wrapped label of the rows (the rank's)."""
    texts = [row["text"] for row in facts.LAYOUT.of_kind("Label") if row.get("wrapped")]
    for child in main["children"]:
        if child["class"].lower() == "static" and child["text"] in texts:
            return child
    raise TestFailure(f"no label shows {texts}")


def reading(session, program, dpi, screenshots, title):
    print(f"--- {dpi} dpi", flush=True)
    session.set_dpi(dpi)
    session.wine_server_start()
    app = session.start_wine([program], log_name=f"program-{dpi}.log")
    try:
        state = session.wait_probe(title, lambda s: s.main["visible"], timeout=60, what="the main window")
        time.sleep(0.5)  # painted
        state = session.probe(title)
        main = state.main
        print(f"    outer {main['outer']}, client {main['client']}, window dpi {main['dpi']}", flush=True)
        folder = screenshots or session.workdir
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, f"main-{dpi}.png")
        size = session.grab(session.x_window(title), path)
        print(f"    screenshot {path} ({size[0]}x{size[1]})", flush=True)
        # No window manager: the X window is the client area, as the rectangles are.
        label = wrapped_label(main)
        main["wrapped_lines"] = ink_lines(Picture.from_file(path), label["rect"])
        print(f"    wrapped label at {label['rect']}: lines (top, bottom, left, right) {main['wrapped_lines']}",
              flush=True)
        return main
    finally:
        session.stop_process(app)


def compare(base, main, dpi):
    """The failures of `main` (at `dpi`) against the 96-dpi `base`, scaled."""
    scale = dpi / 96
    failures = []
    if main["dpi"] not in (dpi, 0):
        failures.append(f"the window reports {main['dpi']} dpi")
    for what, index in (("outer width", 2), ("outer height", 3)):
        expected = base["outer"][index] * scale
        if not close_enough(main["outer"][index], expected, 2 + 0.02 * expected):
            failures.append(f"{what} {main['outer'][index]}, expected about {expected:.0f}")
    for what, index in (("client width", 2), ("client height", 3)):
        expected = base["client"][index] * scale
        if not close_enough(main["client"][index], expected, 2 + 0.03 * expected):
            failures.append(f"{what} {main['client'][index]}, expected about {expected:.0f}")
    lines, base_lines = main["wrapped_lines"], base["wrapped_lines"]
    if len(lines) != len(base_lines):
        failures.append(f"the wrapped label shows {len(lines)} lines, {len(base_lines)} at 96 dpi")
    for number, (line, old) in enumerate(zip(lines, base_lines), 1):
        width, expected = line[3] - line[2] + 1, (old[3] - old[2] + 1) * scale
        if not close_enough(width, expected, 3 + 0.15 * expected):
            failures.append(f"line {number} of the wrapped label is {width} pixels wide, expected about "
                            f"{expected:.0f} (its text wrapped elsewhere)")
    # The fields and buttons in creation order, which the density does not change.
    kinds = ("edit", "button")
    before = [c for c in base["children"] if c["class"].lower() in kinds and c["visible"]]
    after = [c for c in main["children"] if c["class"].lower() in kinds and c["visible"]]
    if len(before) != len(after):
        failures.append(f"{len(after)} fields and buttons, {len(before)} at 96 dpi")
        return failures
    for old, new in zip(before, after):
        expected = [v * scale for v in old["rect"]]
        if not all(close_enough(n, e, 2 + 0.02 * e) for n, e in zip(new["rect"], expected)):
            failures.append(f"{old['class']} {old['text']!r} at {new['rect']}, expected about "
                            f"{[round(e) for e in expected]} ({old['rect']} at 96 dpi)")
    return failures


def add_arguments(parser):
    parser.add_argument("--program", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--screenshots")
    parser.add_argument("--title", help="the main window's caption (the rows' by default)")


def start(arguments):
    """The run of the test: a WineSession on a screen that holds the window at twice its
    size, set back to 96 dpi on the way out."""
    def run(_name, function, _options):
        session = WineSession(probe=os.path.abspath(arguments.probe), deadline=time.monotonic() + TIME_LIMIT,
                              screen=(2048, 1536))
        try:
            print(f"display {session.start()}; wine prefix {session.prefix}", flush=True)
            function(session, arguments)
        finally:
            try:
                session.set_dpi(96)
            except Exception as error:  # noqa: BLE001  (the prefix goes with the session anyway)
                print(f"note: could not set 96 dpi back: {error}", flush=True)
            session.stop()
    return run


@TESTS.test()
def Dpi(session, arguments):
    """The main window at each density against the window at 96 dpi."""
    readings = {dpi: reading(session, os.path.abspath(arguments.program), dpi, arguments.screenshots,
                             arguments.title or facts.MAIN_TITLE)
                for dpi in DENSITIES}
    failures = []
    for dpi in DENSITIES[1:]:
        failures += [f"{dpi} dpi: {failure}" for failure in compare(readings[96], readings[dpi], dpi)]
    if failures:
        raise TestFailure("\n  " + "\n  ".join(failures))


if __name__ == "__main__":
    sys.exit(TESTS.main(__doc__, start, add_arguments))
