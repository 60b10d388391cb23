#!/usr/bin/env python3
"""The main window at the desktop's scale, on a real X server (Xvfb, no window manager).

The program is started at 96 dpi, then at each scale an X11 desktop sets (the Xft.dpi
resource at 120, 144 and 192 dpi) or a user sets (QT_SCALE_FACTOR 1.5 and 2). At each
scale its main window is grabbed and compared with the window at 96 dpi:

  * the window's place and size are the 96-dpi figures times the factor;
  * the white inside of every field and gauge, found in the picture as a white region,
    has the 96-dpi place and size times the factor;
  * at a factor of 2, the gauges are drawn at the device resolution: in a picture
    doubled pixel for pixel every 2 x 2 block is one colour, in the gauges shown here
    the edges of the text split some.

"Within a pixel" everywhere: a place or size may differ from the scaled figure by one
device pixel, the rounding of a fractional place.

Each scale is a test of its own, run after the one at 96 dpi it is compared with.

Usage: scale_test.py PATH_TO_PUISSANCE [TEST...] [--list] [--screenshots DIR]
"""

import os
import re
import subprocess
import sys
import time

from testing import Picture, TestFailure, TestRunner
from xsession import XSession, missing_tools
from window_facts import LAYOUT, MAIN_OUTER, MAIN_TITLE

GAUGE_COUNT = len(LAYOUT.of_kind("Gauge"))
FIELD_AND_GAUGE_COUNT = len(LAYOUT.of_kind("Edit")) + GAUGE_COUNT

TIME_LIMIT = 45.0  # seconds for one scale, the program's start included
# (test name, what sets the scale, Xft.dpi or None, QT_SCALE_FACTOR or None, factor)
SCALES = [
    ("XftDpi120", "Xft.dpi 120", 120, None, 1.25),
    ("XftDpi144", "Xft.dpi 144", 144, None, 1.5),
    ("XftDpi192", "Xft.dpi 192", 192, None, 2.0),
    ("ScaleFactor1.5", "QT_SCALE_FACTOR 1.5", None, "1.5", 1.5),
    ("ScaleFactor2", "QT_SCALE_FACTOR 2", None, "2", 2.0),
]
SCREEN = (2000, 1400)  # room for the window at twice its size, at twice its place


def white_boxes(path):
    """Bounding boxes (x, y, width, height) of the picture's white regions that fill at
    least half of their box and are at least 10 x 10: the insides of fields and gauges
    (the group boxes' white edges are thin lines, text highlights are not white)."""
    out = subprocess.run(
        ["convert", path, "-fill", "black", "+opaque", "#FFFFFF",
         "-define", "connected-components:verbose=true", "-connected-components", "4", "null:"],
        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, check=True,
        env=dict(os.environ, LC_ALL="C.UTF-8")).stdout  # its report read in the C locale
    boxes = []
    for line in out.splitlines():
        match = re.match(r"\s*\d+: (\d+)x(\d+)\+(\d+)\+(\d+) \S+ (\d+) (\S+)", line)
        if not match or not ("255,255,255" in match.group(6) or match.group(6) == "white"):
            continue
        width, height, x, y, area = map(int, match.group(1, 2, 3, 4, 5))
        if width >= 10 and height >= 10 and area * 2 >= width * height:
            boxes.append((x, y, width, height))
    return sorted(boxes, key=lambda box: (box[1], box[0]))


def split_blocks(picture, box):
    """How many 2 x 2 blocks, counted from the box's corner, hold more than one colour."""
    x0, y0, box_width, box_height = box
    count = 0
    for y in range(y0, y0 + box_height - 1, 2):
        for x in range(x0, x0 + box_width - 1, 2):
            count += len({picture.pixel(xx, yy) for yy in (y, y + 1) for xx in (x, x + 1)}) > 1
    return count


def edges(box):
    x, y, width, height = box
    return (x, y, x + width, y + height)


def within_a_pixel(actual, expected):
    """Each edge of a box (or each figure of a window rectangle) within a pixel."""
    return all(abs(a - e) <= 1.0 + 1e-9 for a, e in zip(actual, expected))


def show_window(program, dpi, scale_factor, screenshot):
    """Starts the program at one scale; returns the window's rectangle, the white boxes
    of its picture and the picture, once two pictures in a row give the same boxes (the
    first paints, then the focus frame of the first field, follow the mapping)."""
    with XSession(screen=SCREEN, dpi=dpi, deadline=time.monotonic() + 40) as session:
        env = {"QT_SCALE_FACTOR": scale_factor} if scale_factor else None
        process = session.start_program([program], env=env)
        window = session.wait_window(process, title=MAIN_TITLE)
        seen = []

        def settled():
            session.grab(window, screenshot)
            seen.append(white_boxes(screenshot))
            return len(seen) >= 2 and seen[-1] == seen[-2] and len(seen[-1]) == FIELD_AND_GAUGE_COUNT

        session.wait_for(settled, 10, lambda: f"{FIELD_AND_GAUGE_COUNT} fields and gauges drawn, twice alike "
                                              f"(last seen {len(seen[-1]) if seen else 0})", interval=0.2)
        info = session.info(window)
        return (info["x"], info["y"], info["width"], info["height"]), seen[-1], Picture.from_file(screenshot)


TESTS = TestRunner(TIME_LIMIT)
BASELINE = {}  # the fields' and gauges' white boxes at 96 dpi, once AtDpi96 has seen them


@TESTS.test()
def AtDpi96(program, screenshot):
    """At 96 dpi: the window has its rows' place and size, and shows every field and gauge."""
    rect, boxes, _ = show_window(program, None, None, screenshot)
    if rect != MAIN_OUTER:
        raise TestFailure(f"at 96 dpi the window is {rect}, expected {MAIN_OUTER}")
    BASELINE["boxes"] = boxes
    print(f"96 dpi: window {rect}, {len(boxes)} fields and gauges", flush=True)


def check_scale(program, screenshot, dpi, scale_factor, factor):
    """The window, its fields and gauges at `factor` times their 96-dpi places and sizes,
    within a pixel; at a factor of 2 the gauges drawn at the device resolution."""
    if "boxes" not in BASELINE:
        raise TestFailure("no picture at 96 dpi to compare with (AtDpi96 failed or did not run)")
    base_boxes = BASELINE["boxes"]
    rect, boxes, picture = show_window(program, dpi, scale_factor, screenshot)
    faults = []
    expected = tuple(value * factor for value in MAIN_OUTER)
    if not within_a_pixel(rect, expected):
        faults.append(f"window {rect}, expected {expected}")
    wrong = []
    for base in base_boxes:
        scaled = tuple(value * factor for value in edges(base))
        nearest = min(boxes, key=lambda box: max(abs(a - e) for a, e in zip(edges(box), scaled)))
        if not within_a_pixel(edges(nearest), scaled):
            wrong.append((edges(nearest), scaled))
    if wrong:
        faults.append(f"{len(wrong)} fields or gauges out of place, first with edges {wrong[0][0]} where "
                      f"{wrong[0][1]} was expected")
    detail = ""
    if factor == 2.0:
        # The gauges are the wide white regions.
        split = [split_blocks(picture, box) for box in boxes if box[2] > 10 * box[3]]
        if len(split) != GAUGE_COUNT or min(split) == 0:
            faults.append(f"gauges with text split across 2 x 2 blocks: {split} (0: the 1x picture doubled)")
        detail = f", split 2 x 2 blocks per gauge {split}"
    if faults:
        raise TestFailure("; ".join(faults))
    print(f"window {rect}, {len(boxes)} fields and gauges within a pixel of {factor} times their places{detail}",
          flush=True)


for name, what, dpi, scale_factor, factor in SCALES:
    TESTS.add(name, check_scale, f"{what}: the window, its fields and gauges at {factor} times their 96-dpi "
              "places and sizes", dpi=dpi, scale_factor=scale_factor, factor=factor)


def add_arguments(parser):
    parser.add_argument("program", help="the Puissance program")
    parser.add_argument("--screenshots", help="folder to keep the pictures in")


def start(arguments):
    program = os.path.abspath(arguments.program)
    missing = missing_tools("identify")
    if missing:
        raise SystemExit(f"FAIL: missing tools: {' '.join(missing)} (scripts/setup.sh installs them)")
    folder = arguments.screenshots or os.path.join(os.environ.get("TMPDIR", "/tmp"),
                                                   f"puissance-scale-{os.getpid()}")
    os.makedirs(folder, exist_ok=True)
    print(f"screenshots in {folder}", flush=True)
    return lambda name, function, options: function(program, os.path.join(folder, f"scale-{name}.png"), **options)


if __name__ == "__main__":
    sys.exit(TESTS.main(__doc__, start, add_arguments))
