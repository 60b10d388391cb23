#!/usr/bin/python3
"""A gauge's picture, pixel for pixel: the picture the page must show for a gauge at a
value, composed here from the glyphs the build wrote (build-web/web/gauge_glyphs.json,
FreeType's aliased rasteriser: web/gauge_glyphs.py), never from a browser's text, and
compared with a screenshot of the gauge in any engine.

The picture, in device pixels: a black frame max(1, round(ratio)) pixels wide, inside it
the bar from the left, the value's share of the inner width truncated to whole pixels, in
its colour, white after it, and the percentage's text laid out as the desktop program's
gauge lays it out (centred in the whole gauge at the font's size, in 1/64 pixel, the
offsets truncated; each glyph's pen scaled to device pixels and truncated, the baseline
rounded) with every pixel a glyph covers inverted (255 minus each channel), inside the
frame only.

Run as a script, it proves itself in Chromium: the worked example typed into the page
opened from disk, at device pixel ratios 1 and 2, each gauge compared.

Usage: PYTHONPATH=tests/support/python gauge_pixels.py WEB_DIR [--save DIR]
  WEB_DIR holds puissance.html, controls.json and gauge_glyphs.json (build-web/web);
  --save keeps each gauge's screenshot there as a PPM file.
"""

import base64
import json
import math
import os
import sys

from testing import TestFailure

WHITE, BLACK = (255, 255, 255), (0, 0, 0)


def read_glyphs(path):
    """The glyph data the build wrote (gauge_glyphs.json)."""
    with open(path, encoding="utf-8") as source:
        return json.load(source)


def glyph_set(glyphs, ratio):
    """Per character, (advance in 1/64 pixel, left, top, width, rows, set of covered
    (column, row)), at the ratio of the data nearest `ratio`."""
    key = min(glyphs["ratios"], key=lambda candidate: abs(float(candidate) - ratio))
    table = {}
    for k, character in enumerate(glyphs["characters"]):
        left, top, width, rows, bits = glyphs["ratios"][key][k]
        data = base64.b64decode(bits)
        covered = {(n % width, n // width) for n in range(width * rows) if data[n // 8] & (0x80 >> (n % 8))}
        table[character] = (glyphs["advances"][k], left, top, width, rows, covered)
    return table


def text_pixels(glyphs, text, ratio, width, height):
    """The pixels (x, y) the text's glyphs cover in a gauge of `width` × `height` device
    pixels, frame included, at `ratio`."""
    table = glyph_set(glyphs, ratio)
    shown = [table[character] for character in text if character in table]
    advance = sum(glyph[0] for glyph in shown)
    ascent, descent = glyphs["ascent"], glyphs["descent"]
    # The desktop program's offsets in 1/64 pixel of the logical (unscaled) rectangle.
    pen = math.trunc((width / ratio - advance / 64) / 2 * 64)
    baseline_64 = math.trunc((height / ratio - (ascent + descent) / 64) / 2 * 64) + ascent
    baseline = math.floor(baseline_64 / 64 * ratio + 31 / 64)  # rounded, a half down
    pixels = set()
    for glyph_advance, left, top, _, _, covered in shown:
        origin = math.floor(pen / 64 * ratio)
        pixels.update((origin + left + column, baseline - top + row) for column, row in covered)
        pen += glyph_advance
    return pixels


def expected_picture(glyphs, width, height, ratio, percent, text, bar):
    """The gauge's picture as rows of (r, g, b), `width` × `height` device pixels."""
    frame = max(1, round(ratio))
    inner = width - 2 * frame
    filled = inner * min(max(percent, 0), 100) // 100 if inner > 0 else 0
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            if x < frame or y < frame or x >= width - frame or y >= height - frame:
                row.append(BLACK)
            else:
                row.append(tuple(bar) if x - frame < filled else WHITE)
        rows.append(row)
    for x, y in text_pixels(glyphs, text, ratio, width, height):
        if frame <= x < width - frame and frame <= y < height - frame:
            rows[y][x] = tuple(255 - channel for channel in rows[y][x])
    return rows


def differences(picture, glyphs, ratio, percent, text, bar):
    """The pixels of `picture` (a testing.Picture of the gauge's border box) that differ
    from the expected one: a list of ((x, y), got, expected)."""
    expected = expected_picture(glyphs, picture.width, picture.height, ratio, percent, text, bar)
    return [((x, y), picture.pixel(x, y), expected[y][x])
            for y in range(picture.height) for x in range(picture.width) if picture.pixel(x, y) != expected[y][x]]


def drawing(picture, glyphs, ratio, percent, text, bar):
    """The rows of the picture around the text, one character a pixel: '#' where the text
    inverts as expected, 'E' where only the expected picture has text, 'G' where the
    picture got another colour, '.' elsewhere: what a failure shows."""
    expected = expected_picture(glyphs, picture.width, picture.height, ratio, percent, text, bar)
    text_at = text_pixels(glyphs, text, ratio, picture.width, picture.height)
    if not text_at:
        return ""
    left, right = min(x for x, _ in text_at) - 3, max(x for x, _ in text_at) + 3
    lines = []
    for y in range(picture.height):
        line = ""
        for x in range(max(0, left), min(picture.width, right + 1)):
            if picture.pixel(x, y) != expected[y][x]:
                line += "E" if (x, y) in text_at else "G"
            else:
                line += "#" if (x, y) in text_at else "."
        lines.append(line)
    return "\n".join(lines)


def check_gauge(picture, percent, text, bar, ratio, glyphs, name="the gauge"):
    """Fails with the differing pixels (the first few, their count, and a drawing of the
    text's place) unless `picture` is the expected gauge exactly. `bar` is the bar's
    colour as (r, g, b); `glyphs` the build's glyph data (read_glyphs)."""
    wrong = differences(picture, glyphs, ratio, percent, text, bar)
    if wrong:
        listed = ", ".join(f"({x}, {y}) {got} for {want}" for (x, y), got, want in wrong[:6])
        raise TestFailure(f"{name} at {text} (ratio {ratio}, {picture.width}x{picture.height}): {len(wrong)} pixels "
                          f"differ: {listed}\n{drawing(picture, glyphs, ratio, percent, text, bar)}")


def prove_in_chromium(web_dir, save=None, ratios=(1, 2)):
    """In Chromium at each of `ratios`, every gauge compared: as the page opens with
    scripts turned off (the style sheet's pictures), once the page is ready, and after
    the worked example; returns the faults, an empty list when every gauge is exact."""
    from devtools import Chromium
    from layout import Layout
    import worked_example as example

    layout = Layout(os.path.join(web_dir, "controls.json"))
    glyphs = read_glyphs(os.path.join(web_dir, "gauge_glyphs.json"))
    url = "file://" + os.path.abspath(os.path.join(web_dir, "puissance.html"))
    faults = []
    for ratio in ratios:
        with Chromium() as browser:
            width, height = browser.viewport
            still = browser.new_page()
            still.send("Emulation.setDeviceMetricsOverride",
                       {"width": width, "height": height, "deviceScaleFactor": ratio, "mobile": False})
            still.send("Emulation.setScriptExecutionDisabled", {"value": True})
            still.open(url, ready=False)
            page = still

            def rect(name):
                return page.evaluate(f"""(() => {{ const r = document.getElementById({json.dumps(name)})
                    .getBoundingClientRect(); return [r.left + scrollX, r.top + scrollY, r.width, r.height]; }})()""")

            def enter(name, text):
                left, top, w, h = rect(name)
                page.click(left - page.evaluate("scrollX") + w / 2, top - page.evaluate("scrollY") + h / 2)
                page.shortcut("a")
                page.type_text(text)

            def compare(percents, when):
                for element, row in layout.gauges().items():
                    picture = page.screenshot(rect(row["name"]))
                    bar = tuple(int(v) for v in page.evaluate(
                        f"getComputedStyle(document.getElementById({json.dumps(row['name'])})).color")
                        .removeprefix("rgb(").removesuffix(")").split(","))
                    text = page.evaluate(f"document.getElementById({json.dumps(row['name'])}).getAttribute('aria-valuetext')")
                    name = f"{row['name']} ({when})"
                    if text != f"{percents[element]}%":
                        faults.append(f"{row['name']} ({when}): aria-valuetext {text!r}, expected {percents[element]}%")
                        continue
                    if save:
                        os.makedirs(save, exist_ok=True)
                        with open(os.path.join(save, f"{row['name']}-{when.replace(' ', '-')}-x{ratio}.ppm"), "wb") as out:
                            out.write(f"P6 {picture.width} {picture.height} 255\n".encode() + b"".join(picture.rows))
                    try:
                        check_gauge(picture, percents[element], text, bar, ratio, glyphs, name)
                    except TestFailure as failure:
                        faults.append(str(failure))

            zero = {element: 0 for element in example.ELEMENTS}
            compare(zero, "before any script")
            page = browser.new_page()
            page.send("Emulation.setDeviceMetricsOverride",
                      {"width": width, "height": height, "deviceScaleFactor": ratio, "mobile": False})
            page.open(url)
            compare(zero, "ready")
            enter(layout.statistic("Sag")[1]["name"], example.SAG)
            enter(layout.statistic("Int")[1]["name"], example.INT)
            for element, row in layout.spells().items():
                enter(row["name"], example.SPELLS[element])
            page.ax_click("button", "Calculer")
            compare(example.GAUGES, "worked example")
            page.check_faults()
    return faults


if __name__ == "__main__":
    arguments = sys.argv[1:]
    save_dir = None
    if "--save" in arguments:
        at = arguments.index("--save")
        save_dir = arguments[at + 1]
        del arguments[at:at + 2]
    if len(arguments) != 1:
        sys.exit(__doc__)
    found = prove_in_chromium(arguments[0], save_dir)
    print("\n".join(found) if found else "every gauge exact at ratios 1 and 2")
    sys.exit(1 if found else 0)
