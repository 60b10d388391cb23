"""The page's tests' driver, which every area of them shares: the runner they register on
(TESTS, through behaviour()), the Session a test gets (the page in one engine, the
window's rows, the site when it is served), the helpers more than one area uses (the
worked example typed and checked, the error boxes, the about window, the tab walk, the
press beside the controls, the gauges' pixels, a phone's viewport) and the run of one
test in a browser of its own. The behaviours are in page_window.py, page_address.py,
page_offline.py, page_scenarios.py, page_phones.py and page_dark.py; page_test.py lists
and runs them.
"""

import importlib
import json
import os
import time

from devtools import Site
import gauge_pixels
from layout import Layout
from testing import TestFailure, TestRunner, Unsupported, wait_for
import worked_example as example

TIME_LIMIT = 90.0  # seconds for one test, browser start included
TESTS = TestRunner(TIME_LIMIT)

# Each engine's driver: its module and its browser class.
ENGINES = {"chromium": ("devtools", "Chromium"), "firefox": ("bidi", "Firefox"), "webkit": ("webdriver", "WebKit")}


def engine_class(engine):
    module, name = ENGINES[engine]
    return getattr(importlib.import_module(module), name)


# The buttons the tests press, by the captions a person reads.
CALCULER = "Calculer"
ABOUT_BUTTON = "A propos"
QUITTER = "Quitter"


def behaviour(opened="file"):
    """Registers a test; `opened` is "file" (the self-contained page from disk) or "site"
    (the site over HTTP)."""
    return TESTS.test(opened=opened)


def expect(actual, expected, what):
    if actual != expected:
        raise TestFailure(f"{what}: got {actual!r}, expected {expected!r}")


class Session:
    """One page in one browser, with the rows, and what a person does with it."""

    def __init__(self, page, layout, origin, site=None, engine="chromium"):
        self.page, self.layout, self.origin, self.site, self.engine = page, layout, origin, site, engine
        self.screenshots = None  # where a test keeps pictures of its own: this path and a suffix
        self.said = set()  # what the engine leaves out, said once per test
        self.glyphs = None  # the gauges' glyphs as the build wrote them (gauge_pixels.read_glyphs)

    def say(self, text):
        """Says once what this engine cannot do and the test therefore leaves out."""
        if text not in self.said:
            self.said.add(text)
            print(f"  {self.engine}: {text}")

    def reopen(self, scheme):
        """The page opened anew at its address (without the fragment) with the system in
        the `scheme` colour scheme: an engine that cannot change it at run time gets a new
        browser started in it. The page's typed state is gone either way."""
        address = self.page.evaluate("location.href").split("#")[0]
        try:
            self.page.prefer_scheme(scheme)
        except Unsupported:
            browser = self.page.browser
            viewport = browser.viewport
            browser.close()
            browser = type(browser)(viewport=viewport, scheme=scheme)
            self.page = browser.new_page()
        else:
            self.page.open("about:blank", ready=False)
        self.page.open(address)
        expect(self.page.evaluate(f"matchMedia('(prefers-color-scheme: {scheme})').matches"), True,
               f"the {scheme} scheme")

    def use_ratio(self, ratio):
        """`ratio` device pixels to a CSS pixel from now on, at the present viewport: an
        engine that takes its ratio only when it starts gets a new browser, the page opened
        anew at its address (its typed state gone)."""
        width, height = self.page.evaluate("[innerWidth, innerHeight]")
        try:
            self.page.set_viewport(width, height, ratio=ratio)
        except Unsupported as reason:
            self.say(f"the device pixel ratio is set when the browser starts ({reason}): a new browser")
            address = self.page.evaluate("location.href").split("#")[0]
            browser = self.page.browser
            browser.close()
            self.page = type(browser)(viewport=browser.viewport, scheme=browser.scheme, ratio=ratio).new_page()
            self.page.open(address)
        expect(self.page.evaluate("devicePixelRatio"), ratio, "the device pixel ratio")

    def can_touch(self):
        """Whether this engine emulates a touch screen (tried at the present viewport)."""
        width, height = self.page.evaluate("[innerWidth, innerHeight]")
        try:
            self.page.set_viewport(width, height, touch=True)
        except Unsupported as reason:
            self.say(f"no touch screen ({reason}): checked with a mouse instead")
            return False
        self.page.set_viewport(width, height)
        return True

    def element(self, name):
        return f"document.getElementById({json.dumps(name)})"

    def rect(self, name):
        rect = self.page.evaluate(f"""(() => {{ const e = {self.element(name)}; if (!e) return null;
            const r = e.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; }})()""")
        if rect is None:
            raise TestFailure(f"no element with id {name}")
        return rect

    def click(self, name):
        left, top, width, height = self.rect(name)
        self.page.click(left + width / 2, top + height / 2)

    def press_button(self, caption):
        """A click on the button with that accessible name, found in the accessibility tree."""
        self.page.ax_click("button", caption)

    def enter(self, row, text):
        """Clicks into the field, selects its text with Ctrl+A and types `text` over it."""
        self.click(row["name"])
        self.page.shortcut("a")
        self.page.type_text(text)
        self.expect_no_box(f"after typing {text!r} into {row['name']}")

    def value(self, name):
        return self.page.value(name)

    def values(self, rows):
        return {key: self.value(row["name"]) for key, row in rows.items()}

    def gauge_values(self, rows):
        return {key: self.page.evaluate(f"{self.element(row['name'])}.getAttribute('aria-valuenow')")
                for key, row in rows.items()}

    def color(self, name):
        return self.page.evaluate(f"getComputedStyle({self.element(name)}).color")

    def css_color(self, css):
        """A CSS colour (a system colour too) as the page computes it: "rgb(r, g, b)"."""
        return self.page.evaluate(f"""(() => {{ const e = document.createElement('span');
            e.style.color = {json.dumps(css)}; document.body.append(e);
            const c = getComputedStyle(e).color; e.remove(); return c; }})()""")

    def box(self):
        """The open error box's message, or None."""
        return self.page.evaluate("""(() => { const box = document.getElementById('ErrorBox');
            if (!box || !box.open) return null;
            const message = box.querySelector('.Message'); return message ? message.textContent : ''; })()""")

    def expect_no_box(self, when):
        message = self.box()
        if message is not None:
            raise TestFailure(f"an error box {when}: {message[:200]!r}")

    def wait_box(self, what):
        return wait_for(lambda: self.box() is not None and (self.box(),), 5, f"an error box {what}")[0]


def open_error_boxes(session, key="Enter"):
    """Closes every error box as it comes (each with `key`, after checking its OK button
    has the focus) and returns their messages in order."""
    messages = []
    for _ in range(6):
        try:
            message = wait_for(lambda: (session.box(),) if session.box() is not None else None, 1.5,
                               "an error box")[0]
        except TestFailure:
            return messages
        messages.append(message)
        focused = session.page.evaluate(
            "(() => { const a = document.activeElement; return a && a.closest('#ErrorBox') ? a.textContent : null; })()")
        expect(focused, "OK", f"the focused control of error box {len(messages)}")
        session.page.press(key)
        # The next box, if any, opens only after this one has closed: wait for the close.
        wait_for(lambda: session.page.evaluate(
            "!document.getElementById('ErrorBox').open || document.activeElement.closest('#ErrorBox') !== null"),
            2, "the box to close")
        time.sleep(0.1)
    raise TestFailure(f"more than five error boxes: {messages}")


def tab_stays_inside(session, dialog):
    """Tab and Shift+Tab, three times each, never take the focus out of the open dialog
    (whatever order they go round it in)."""
    for modifiers in ((), ("Shift",)):
        for press in range(3):
            session.page.press("Tab", modifiers=modifiers)
            inside = session.page.evaluate(f"{session.element(dialog)}.contains(document.activeElement)")
            if not inside:
                raise TestFailure(f"{'+'.join(modifiers + ('Tab',))} number {press + 1} took the focus out of "
                                  f"{dialog} to {session.page.focused()!r}")


def check_first_activation(session):
    layout, page = session.layout, session.page
    first = layout.tab_order()[0]
    expect(page.focused(), first, "the focused control at start")
    expect(page.evaluate(f"[{session.element(first)}.selectionStart, {session.element(first)}.selectionEnd]"),
           [0, len(session.value(first))], f"the selection in {first}")
    for stat in example.STATISTICS:
        pure, boosted = layout.statistic(stat)
        expect(session.value(pure["name"]), pure["text"], f"pure {stat} at start")
        expect(session.value(boosted["name"]), pure["text"], f"boosted {stat} after the first activation")
    expect(session.value(layout.rank()["name"]), "", "the rank at start")
    expect(set(session.values(layout.powers()).values()), {""}, "the power fields at start")
    expect(set(session.gauge_values(layout.gauges()).values()), {"0"}, "the gauges' aria-valuenow at start")
    check_gauge_pixels(session, {element: 0 for element in example.ELEMENTS})


def type_worked_example(session, sag=example.SAG):
    layout = session.layout
    session.enter(layout.statistic("Sag")[1], sag)
    session.enter(layout.statistic("Int")[1], example.INT)
    for element, row in layout.spells().items():
        session.enter(row, example.SPELLS[element])
    session.press_button(CALCULER)


def check_worked_example(session):
    layout = session.layout
    session.expect_no_box("after the worked example's Calculer")
    expect(session.value(layout.rank()["name"]), example.RANK, "the rank")
    expect(session.values(layout.powers()), example.POWERS, "the power fields")
    expect(session.gauge_values(layout.gauges()), {k: str(v) for k, v in example.GAUGES.items()},
           "the gauges' aria-valuenow")
    check_gauge_pixels(session, example.GAUGES)


def clear_clipboard(session):
    """Empties the clipboard through the page, and says whether the page may read it back
    (an engine that gives its automation no clipboard permission leaves it unread)."""
    try:
        session.page.grant_clipboard()
    except Unsupported as reason:
        session.say(f"the clipboard is not readable by the page ({reason}): the copy's status is read instead")
        return False
    session.page.evaluate("navigator.clipboard.writeText('')", await_promise=True)
    return True


def complement(colour):
    return tuple(255 - c for c in colour)


def parse_rgb(css):
    inside = css[css.index("(") + 1:css.index(")")]
    return tuple(int(float(part)) for part in inside.split(",")[:3])


def near(pixel, colour, tolerance=24):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, colour))


def strict_gauge_check(session, row, picture, percent, bar, ratio, faults):
    """The gauge's picture against the one composed from the build's glyphs, at a whole
    device pixel ratio (at another one the frame and the bar's edges blend)."""
    if not session.glyphs or ratio != int(ratio):
        return
    text = session.page.evaluate(f"{session.element(row['name'])}.getAttribute('aria-valuetext')")
    try:
        gauge_pixels.check_gauge(picture, percent, text, bar, int(ratio), session.glyphs, row["name"])
    except TestFailure as error:
        faults.append(str(error))


def check_gauge_pixels(session, percents, text_tolerance=24):
    """Each gauge's pixels: a one-pixel black frame, a bar in the gauge's colour from the
    inner left edge across the percentage of the inner width (whole pixels), white after
    it, and the percentage's text inverted: black over white, the bar colour's complement
    over the bar. The text's pixels are that colour within `text_tolerance` (the text
    the script draws is aliased; smoothed text has few pixels of its full colour). At a
    whole device pixel ratio, every pixel is then compared with the picture composed from
    the glyphs the build rasterised (gauge_pixels.py), never from the engine's own text."""
    faults = []
    gauges = session.layout.gauges()
    ratio = session.page.evaluate("devicePixelRatio")
    # The screenshot's clip is in the document's coordinates, the rectangles in the view's.
    scroll_x, scroll_y = session.page.evaluate("[scrollX, scrollY]")
    for element, row in gauges.items():
        left, top, width, height = (round(v) for v in session.rect(row["name"]))
        picture = session.page.screenshot((left + scroll_x, top + scroll_y, width, height))
        bar = parse_rgb(session.css_color(row["color"]))
        percent = percents[element]
        if ratio != 1:  # the picture in device pixels: compared whole with the build's below
            strict_gauge_check(session, row, picture, percent, bar, ratio, faults)
            continue
        inner = width - 2
        length = inner * percent // 100
        # Frame: the corners and the middle of each side are black.
        for x, y in ((0, 0), (width - 1, 0), (0, height - 1), (width - 1, height - 1),
                     (width // 2, 0), (width // 2, height - 1), (0, height // 2), (width - 1, height // 2)):
            if picture.pixel(x, y) != (0, 0, 0):
                faults.append(f"{row['name']}: frame pixel ({x}, {y}) is {picture.pixel(x, y)}, not black")
                break
        # Above the text: the bar's run of its colour, then white.
        for y in (1, height - 2):
            run = 0
            while run < inner and picture.pixel(1 + run, y) == bar:
                run += 1
            if bar == (255, 255, 255) or percent == 0:
                run = next((x for x in range(inner) if picture.pixel(1 + x, y) != (255, 255, 255)), inner) \
                    if percent == 0 else run
                if percent == 0 and run != inner:
                    faults.append(f"{row['name']} at 0%: row {y} is not white from the left ({run} white pixels)")
                continue
            if run != length:
                faults.append(f"{row['name']} at {percent}%: the bar is {run} pixels long on row {y}, "
                              f"expected {length} of {inner}")
            elif length < inner and picture.pixel(1 + length, y) != (255, 255, 255):
                faults.append(f"{row['name']}: after the bar, {picture.pixel(1 + length, y)} instead of white")
        # The text: centred, so its middle column tells whether it lies over the bar.
        middle_band = [(x, y) for y in range(3, height - 3) for x in range(width // 2 - 14, width // 2 + 15)]
        over_bar = [(x, y) for x, y in middle_band if x - 1 < length]
        over_white = [(x, y) for x, y in middle_band if x - 1 >= length]
        text_on_bar = [p for p in over_bar if near(picture.pixel(*p), complement(bar), text_tolerance)]
        text_on_white = [p for p in over_white if near(picture.pixel(*p), (0, 0, 0), text_tolerance)]
        coloured_on_white = [p for p in over_white if len(set(picture.pixel(*p))) > 1]
        if len(over_white) > len(middle_band) // 2:
            if len(text_on_white) < 3:
                faults.append(f"{row['name']} at {percent}%: no black text over the white part")
            if coloured_on_white and bar != (0, 0, 0):
                faults.append(f"{row['name']} at {percent}%: coloured pixels over white, e.g. "
                              f"{picture.pixel(*coloured_on_white[0])}")
        else:
            if len(text_on_bar) < 3:
                faults.append(f"{row['name']} at {percent}%: no text in the complement {complement(bar)} "
                              f"of the bar {bar}")
        strict_gauge_check(session, row, picture, percent, bar, ratio, faults)
    if faults:
        raise TestFailure("; ".join(faults))


def press_beside_the_controls(session, press):
    """With a spell field focused and its text selected (all but the first character where
    it has two), `press` (a click or a tap, given a point) on a label, a gauge and a group's
    own frame: each leaves the focus and the selection where they were, as a click beside
    the controls of a window does."""
    layout, page = session.layout, session.page
    field = next(iter(layout.spells().values()))["name"]
    selection = page.evaluate(f"""(() => {{ const e = {session.element(field)}; e.focus();
        const start = e.value.length > 1 ? 1 : 0; e.setSelectionRange(start, e.value.length);
        return [start, e.value.length]; }})()""")
    label = layout.of_kind("Label")[0]["name"]
    gauge = next(iter(layout.gauges().values()))["name"]
    group = layout.power_group
    # A point of the group that is the group itself: inside its frame, beside its children.
    frame = page.evaluate(f"""(() => {{ const g = {session.element(group)}; const r = g.getBoundingClientRect();
        for (let y = r.top + 2; y < r.bottom - 1; y += 3)
          for (let x = r.left + 2; x < r.right - 1; x += 3)
            if (document.elementFromPoint(x, y) === g) return [x, y];
        return null; }})()""")
    if frame is None:
        raise TestFailure(f"no point of {group} outside its children")
    for what, point in ((label, None), (gauge, None), (f"the frame of {group}", frame)):
        if point is None:
            page.evaluate(f"{session.element(what)}.scrollIntoView({{block: 'nearest'}})")
            left, top, width, height = session.rect(what)
            point = (left + width / 2, top + height / 2)
        press(*point)
        state = page.evaluate("[document.activeElement.id, document.activeElement.selectionStart,"
                              " document.activeElement.selectionEnd]")
        expect(state, [field] + selection, f"the focus and selection after a press on {what}")


def tab_walk(session, modifiers, count):
    stops = []
    for _ in range(count):
        session.page.press("Tab", modifiers=modifiers)
        name = session.page.focused()
        selection = session.page.evaluate(
            """(() => { const e = document.activeElement;
                return e && e.tagName === 'INPUT' ? [e.selectionStart, e.selectionEnd, e.value.length] : null; })()""")
        stops.append((name, selection))
    return stops


class About:
    """The about window's elements: the memo and "Ok" by the rows' tab order, and the main
    window's button that opens it."""

    def __init__(self, session):
        self.session = session
        memo, ok = sorted(session.layout.about["controls"], key=lambda row: row["tabPosition"])
        window = session.layout.about_name
        self.memo, self.ok, self.credits = f"{window}.{memo['name']}", f"{window}.{ok['name']}", memo["text"]
        self.opener = session.layout.button(ABOUT_BUTTON)["name"]

    def is_open(self):
        return self.session.page.evaluate(f"document.getElementById('{self.session.layout.about_name}').open")

    def open(self, what):
        self.session.press_button(ABOUT_BUTTON)
        wait_for(self.is_open, 3, f"the about window to open {what}")

    def close_with(self, press, what):
        press()
        wait_for(lambda: not self.is_open(), 3, f"{what} to close the about window")
        expect(self.session.page.focused(), self.opener, f"the focus after {what} closed the about window")

# Phones and touch screens: the engine's device emulation (a mobile viewport whose width is
# the device's, touch events, a coarse pointer) at each size, and a desktop viewport; an
# engine without touch emulation gives the phones' sizes with a mouse.
PHONES = [(320, 568), (360, 800), (390, 844), (768, 1024)]
DESKTOP = (1280, 800)


def emulate(session, width, height, touch=True):
    """A viewport of that size, a phone's touch screen with `touch` (an engine without touch
    input raises Unsupported)."""
    session.page.set_viewport(width, height, touch=touch)
    expect(session.page.evaluate("matchMedia('(pointer: coarse)').matches"), touch,
           f"a coarse pointer at {width}×{height}")


def keep_picture(session, suffix):
    if session.screenshots:
        os.makedirs(os.path.dirname(session.screenshots), exist_ok=True)
        session.page.save_screenshot(f"{session.screenshots}-{suffix}.png")


def check_places(session):
    layout = session.layout
    main = layout.main_name
    places = session.page.evaluate("""(names => names.map(name => { const e = document.getElementById(name);
        if (!e) return null; const r = e.getBoundingClientRect();
        return [r.left, r.top, r.width, r.height]; }))""" + f"({json.dumps(list(layout.rows) + [main])})")
    rects = dict(zip(list(layout.rows) + [main], places))
    if rects[main] is None:
        raise TestFailure(f"no #{main}")
    faults = []
    for name, row in layout.rows.items():
        rect = rects[name]
        if rect is None:
            faults.append(f"no element {name}")
            continue
        parent = rects[row["parent"] or main]
        left, top = rect[0] - parent[0], rect[1] - parent[1]
        if row["kind"] == "Label" and not row["wrapped"]:
            right = left + rect[2]
            if abs(right - (row["left"] + row["width"])) > 1:
                faults.append(f"{name} ends at {right:.1f}, expected {row['left'] + row['width']}")
            if abs(top - row["top"]) > 1:
                faults.append(f"{name} at top {top:.1f}, expected {row['top']}")
            continue
        for what, got, want in (("left", left, row["left"]), ("top", top, row["top"]),
                                ("width", rect[2], row["width"]), ("height", rect[3], row["height"])):
            if abs(got - want) > 0.5:
                faults.append(f"{name} {what} {got:.1f}, expected {want}")
    for row in layout.of_kind("Label"):
        if row["wrapped"]:
            lines = session.page.evaluate(f"""(() => {{ const range = document.createRange();
                range.selectNodeContents({session.element(row['name'])});
                return new Set([...range.getClientRects()].map(r => Math.round(r.top))).size; }})()""")
            if lines != 2:
                faults.append(f"{row['name']} shows {lines} lines, expected 2")
    if faults:
        raise TestFailure("; ".join(faults))


def run(name, function, opened, engine, web_dir, layout, screenshots):
    """One test in a browser of its own, on the page opened from disk or on the site."""
    browser = engine_class(engine)()
    site = None
    try:
        page = browser.new_page()
        site = Site(os.path.join(web_dir, "site")) if opened == "site" else None
        url = site.origin + "/" if site else "file://" + os.path.abspath(os.path.join(web_dir, "puissance.html"))
        page.open(url)
        session = Session(page, layout, site.origin if site else "file://", site, engine)
        session.glyphs = gauge_pixels.read_glyphs(os.path.join(web_dir, "gauge_glyphs.json"))
        session.screenshots = screenshots and os.path.join(screenshots, engine, name)
        try:
            function(session)
            session.page.check_faults()
        finally:
            browser = session.page.browser  # a test may have started the browser anew (Session.reopen)
            if screenshots:
                os.makedirs(os.path.join(screenshots, engine), exist_ok=True)
                session.page.save_screenshot(os.path.join(screenshots, engine, f"{name}.png"))
        for note in session.page.notes:
            print(f"  note: {note}")
    finally:
        if site:
            site.close()
        browser.close()


def add_arguments(parser):
    parser.add_argument("web_dir", help="the folder of puissance.html, site/ and controls.json (build-web/web)")
    parser.add_argument("--engine", choices=sorted(ENGINES), default="chromium", help="the browser engine to drive")
    parser.add_argument("--screenshots", help="keep each test's last picture in this folder, by engine")


def start(arguments):
    layout = Layout(os.path.join(arguments.web_dir, "controls.json"))
    return lambda name, function, options: run(name, function, options["opened"], arguments.engine,
                                               arguments.web_dir, layout, arguments.screenshots)
