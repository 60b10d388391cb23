"""The behaviours every view shares, in each engine: the rows of
tests/support/view_scenarios.json, each registered as Scenario<row> and walked by
ScenarioDriver as the Qt and Windows views walk them (page_test.py runs them).
"""

import json
import os

from page_session import About, TESTS, clear_clipboard, expect, tab_walk
from testing import TestFailure, Unsupported, wait_for
import worked_example as example

# WebKit keeps at most this many characters in a text field, whatever is pasted or typed.
WEBKIT_FIELD_LIMIT = 524_288


# The behaviours every view shares: the rows of tests/support/view_scenarios.json, each
# registered as Scenario<row>, walked by the driver below as the Qt and Windows views walk
# them.

SCENARIOS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "view_scenarios.json")
GREEN = "rgb(0, 128, 0)"


class ScenarioDriver:
    """Walks one row's steps through the page: a control named by its role ("Pure Sag",
    "Spell Feu", "Gauge Feu", "Rank", a button's caption, "About memo", "About Ok") takes
    the focus and gets a text typed or pasted; a key; a button pressed; the Tab order
    walked; then what must follow. Every error box is read and closed with Enter as it
    opens, its OK having the focus, and is checked against the row's next expectation."""

    def __init__(self, session):
        self.session, self.layout, self.page = session, session.layout, session.page
        self.about = About(session)
        self.boxes = []  # the boxes read since the last expectation of boxes
        self.plain = session.color(self.control("Pure Force"))  # a pure field is never green

    def control(self, role):
        layout = self.layout
        if role == "About memo":
            return self.about.memo
        if role == "About Ok":
            return self.about.ok
        if role == "Rank":
            return layout.rank()["name"]
        kind, _, what = role.partition(" ")
        if kind in ("Pure", "Boosted") and what in example.STATISTICS:
            return layout.statistic(what)[kind == "Boosted"]["name"]
        rows = {"Spell": layout.spells, "Power": layout.powers, "Gauge": layout.gauges}.get(kind)
        if rows and what in example.ELEMENTS:
            return rows()[what]["name"]
        return layout.button(role)["name"]

    def another_box(self, wait):
        try:
            return wait_for(lambda: self.session.box() is not None, wait, "another box")
        except TestFailure:
            return False

    def read_boxes(self, wait=0.3, first=0):
        """Reads and closes the box open within `first` seconds, if any, and each that
        opens within `wait` seconds of the last one closing: Enter on its OK, which must
        have the focus."""
        session, page = self.session, self.page
        opened = session.box() is not None or (first > 0 and self.another_box(first))
        while opened:
            message = session.box()
            main = self.layout.main_name
            made = page.evaluate(f"[document.querySelectorAll('#ErrorBox .Message *, #{main} b, #{main} img').length,"
                                 " document.getElementById('ErrorBox').getBoundingClientRect().width <= innerWidth]")
            expect(made, [0, True], f"elements made from the text of the box {message[:80]!r}, and whether it"
                   " fits the page's width")
            focused = page.evaluate("(() => { const a = document.activeElement;"
                                    " return a && a.closest('#ErrorBox') ? a.textContent : null; })()")
            expect(focused, "OK", f"the focused control of the box {message[:80]!r}")
            self.boxes.append(message)
            page.press("Enter")
            wait_for(lambda: page.evaluate("!document.getElementById('ErrorBox').open"
                                           " || document.activeElement.closest('#ErrorBox') !== null"),
                     2, "the box to close")
            opened = self.another_box(wait)

    def select_field(self, role):
        name = self.control(role)
        self.session.click(name)
        self.page.shortcut("a")
        return name

    def step(self, step):
        page = self.page
        if "type" in step:
            self.select_field(step["type"])
            if step["text"]:
                page.type_text(step["text"])
            else:
                page.press("Delete")
        elif "paste" in step:
            name = self.select_field(step["paste"])
            if "repeat" in step:
                if not clear_clipboard(self.session):
                    raise Unsupported("the clipboard is not writable by the page, which holds the text to paste")
                page.evaluate(f"navigator.clipboard.writeText({json.dumps(step['text'])}.repeat({step['repeat']}))",
                              await_promise=True)
                self.session.click(name)
                page.shortcut("a")
                page.shortcut("v")
            elif step["text"]:
                page.insert_text(step["text"])
            else:
                page.press("Delete")
        elif "press" in step:
            if step["press"].startswith("About "):  # inside the about window, by its place
                self.session.click(self.control(step["press"]))
            else:
                self.session.press_button(step["press"])
        elif "focus" in step:
            page.evaluate(f"{self.session.element(self.control(step['focus']))}.focus()")
        elif "key" in step:
            page.press(step["key"], modifiers=("Shift",) if step.get("shift") else ())
        elif "tabWalk" in step:
            self.walk_tab_order(step["tabWalk"] == "forward")
        elif "expect" in step:
            self.check(step["expect"])
            return
        else:
            raise TestFailure(f"an unknown step {step!r}")
        self.read_boxes()

    def walk_tab_order(self, forward):
        """Tab or Shift+Tab round the whole tab order back to where it started; Tab into a
        field selects its whole text. Between the last control and the first the focus
        may pass through the document (the browser's own stop) and the page's own
        controls outside the window (the address's button, once a value was changed)."""
        order = self.layout.tab_order()
        modifiers, expected = ((), order[1:] + order[:1]) if forward else (("Shift",), list(reversed(order)))
        keys = "+".join(modifiers + ("Tab",))
        wrap = len(order) - 1 if forward else 0  # the stop the walk wraps round to
        stops, outside = [], []
        for _ in range(len(order) + 4):
            if len(stops) == len(order):
                break
            stop = tab_walk(self.session, modifiers, 1)[0]
            if stop[0] in order:
                stops.append(stop)
            elif len(stops) == wrap:
                outside.append(stop[0])
            else:
                raise TestFailure(f"{keys} stopped on {stop[0]!r}, outside the window, after {len(stops)} stops")
        if outside:
            self.session.say(f"{keys} passed through {outside} between the window's last control and its first")
        expect([name for name, _ in stops], expected, f"the stops of {keys}")
        for name, selection in stops:
            if selection is not None and selection[:2] != [0, selection[2]]:
                raise TestFailure(f"Tab into {name} selected {selection[:2]} of {selection[2]} characters")

    @staticmethod
    def box_matches(wanted, shown):
        if "notInteger" in wanted:
            return shown == example.not_integer_box(wanted["notInteger"])
        if "shown" in wanted:
            return shown == wanted["shown"]
        character, text = wanted["notIntegerElided"], shown.replace("\u200b", "")
        return (text.startswith("'" + character * 3) and " […] " in text and len(text) < 4100
                and text.endswith(character + example.not_integer_box(character)[2:]))

    def check(self, wanted):
        session = self.session
        for role, text in wanted.get("texts", {}).items():
            expect(session.value(self.control(role)), text, f"the text of {role}")
        for role, length in wanted.get("lengths", {}).items():
            if session.engine == "webkit" and length > WEBKIT_FIELD_LIMIT:
                session.say(f"a field holds at most {WEBKIT_FIELD_LIMIT} characters: the paste is cut there")
                length = WEBKIT_FIELD_LIMIT
            expect(len(session.value(self.control(role))), length, f"the length of {role}")
        for role, colour in wanted.get("colours", {}).items():
            expect(session.color(self.control(role)), GREEN if colour == "green" else self.plain, f"the colour of {role}")
        for role, position in wanted.get("gauges", {}).items():
            shown = self.page.evaluate(f"{session.element(self.control(role))}.getAttribute('aria-valuenow')")
            expect(shown, str(position), f"the gauge {role}")
        if "boxes" in wanted:
            if len(self.boxes) < len(wanted["boxes"]):  # a box still to come, on a busy machine
                self.read_boxes(wait=3, first=3)
            boxes, self.boxes = self.boxes, []
            if len(boxes) != len(wanted["boxes"]) or not all(map(self.box_matches, wanted["boxes"], boxes)):
                shown = [box if len(box) < 200 else f"{box[:80]}…{box[-80:]}" for box in boxes]
                raise TestFailure(f"the boxes: got {shown!r}, expected {wanted['boxes']!r}")
        if "aboutOpen" in wanted:
            wait_for(lambda: self.about.is_open() == wanted["aboutOpen"], 3,
                     f"the about window {'open' if wanted['aboutOpen'] else 'closed'}")
        if "focus" in wanted:
            name = self.control(wanted["focus"])
            try:
                wait_for(lambda: self.page.focused() == name, 2, f"the focus on {wanted['focus']}")
            except TestFailure:
                raise TestFailure(f"the focus on {self.page.focused()!r}, expected {name!r} ({wanted['focus']})")

    def walk(self, steps):
        for step in steps:
            self.step(step)
        self.read_boxes()
        expect(self.boxes, [], "boxes after the row's last expectation")
        expect(self.page.evaluate("typeof window.puissanceMarkupRan"), "undefined", "whether a text's markup ran")
        expect([url for url in self.page.requests if url.rstrip("/").endswith("/x")], [],
               "requests for an image named in a text")


def register_scenarios():
    with open(SCENARIOS, encoding="utf-8") as source:
        rows = json.load(source)["rows"]
    for row in rows:
        TESTS.add(f"Scenario{row['name']}", lambda session, steps=row["steps"]: ScenarioDriver(session).walk(steps),
                  row["about"], opened="file")


register_scenarios()
