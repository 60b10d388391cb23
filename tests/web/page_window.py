"""The page's window and its rules, in each engine: the first activation, the worked
example, the error boxes' Tab trap, presses beside the controls, the scroll bars, the
read-only rank, the clipboard and undo, the about window, Quitter, the accessibility
tree, a high-density screen, and the controls at their places before and after the
script runs (page_test.py runs them).
"""

import json
import os
import re
import tempfile
import time
import urllib.request

from page_session import (About, CALCULER, QUITTER, Session, behaviour, check_first_activation,
                          check_gauge_pixels, check_places, check_worked_example, expect, keep_picture,
                          open_error_boxes, press_beside_the_controls, tab_stays_inside, type_worked_example)
from testing import TestFailure, Unsupported, wait_for
import worked_example as example

@behaviour()
def StartsReady(session):
    """The first activation: the title is the main window's caption, the focus is in the
    first field of the tab order with its whole text selected, the boosted fields show
    their pure twins' text, the rank and power fields are empty, every gauge is at 0."""
    expect(session.page.evaluate("document.title"), session.layout.main["caption"], "the page's title")
    check_first_activation(session)


@behaviour()
def WorkedExample(session):
    """The worked example typed with real keys into the page opened from disk: rank 3,
    the six powers, the six gauges by aria-valuenow and by their pixels (bar length, the
    percentage inverted over the bar)."""
    type_worked_example(session)
    check_worked_example(session)


@behaviour()
def TabStaysInTheErrorBox(session):
    """While an error box is open (a letter typed into a pure field), Tab and Shift+Tab
    keep the focus in it; the boxes and the field are ScenarioLetterInPureFieldGivesTwoBoxes'."""
    pure, _ = session.layout.statistic("Dext")
    session.click(pure["name"])
    session.page.shortcut("a")
    session.page.type_text("a")
    session.wait_box("after the letter")
    tab_stays_inside(session, "ErrorBox")
    expect(len(open_error_boxes(session, key="Enter")), 2, "the boxes")


@behaviour()
def PressBesideTheControlsKeepsTheFocus(session):
    """The rows give 26 focusable controls, the first of them focused at start; a click on
    a label, a gauge or a group's frame leaves the focus and the selection where they
    were (the Tab walk itself is ScenarioTabWalksBothWays)."""
    order = session.layout.tab_order()
    expect(len(order), 26, "focusable controls in the rows")
    expect(session.page.focused(), order[0], "the focus at start")
    press_beside_the_controls(session, session.page.click)


@behaviour()
def ScrollBarsOnlyBelowTheExtent(session):
    """The page scrolls only when its viewport is smaller than the controls' extent: at the
    extent no scroll bar, one pixel narrower or lower the page scrolls that way, and a
    larger viewport moves no control."""
    extent = (session.layout.main["extentRight"], session.layout.main["extentBottom"])
    first = session.layout.tab_order()[0]
    place = f"JSON.stringify(document.getElementById({json.dumps(first)}).getBoundingClientRect())"
    at_start = session.page.evaluate(place)
    cases = [
        ("the extent", extent, (False, False)),
        ("one pixel narrower", (extent[0] - 1, extent[1] + 40), (True, False)),
        ("one pixel lower", (extent[0] + 40, extent[1] - 1), (False, True)),
        ("larger", (extent[0] + 300, extent[1] + 300), (False, False)),
    ]
    for name, (width, height), expected in cases:
        session.page.set_viewport(width, height)
        scrolls = session.page.evaluate("""(() => { const page = document.scrollingElement;
            return [page.scrollWidth > page.clientWidth, page.scrollHeight > page.clientHeight]; })()""")
        expect(tuple(scrolls), expected, f"scrolling (horizontal, vertical) at {name}, {width}×{height}")
        if not any(expected):
            expect(session.page.evaluate(place), at_start, f"the first field's place at {name}")
    session.page.set_viewport(*session.page.browser.viewport)


@behaviour()
def RankIsReadOnly(session):
    """The rank field takes the focus but typing, deleting and pasting change nothing."""
    layout = session.layout
    type_worked_example(session)
    rank = layout.rank()
    session.click(rank["name"])
    expect(session.page.focused(), rank["name"], "the focus after a click on the rank")
    session.page.type_text("7x")
    session.page.press("Backspace", "Delete")
    session.page.shortcut("a")
    session.page.press("Backspace")
    session.page.insert_text("99")
    session.expect_no_box("after typing into the rank")
    expect(session.value(rank["name"]), example.RANK, "the rank after typing into it")


@behaviour()
def ClipboardAndUndoRunTheRules(session):
    """Copying, pasting, undoing and cutting are edits like typing: a pure text copied with
    Ctrl+C and pasted over a greater boosted value with Ctrl+V takes the green away,
    Ctrl+Z brings the value and the green back, and Ctrl+X, which empties the field, leaves
    "0" in it, which Ctrl+Z keeps as it is."""
    pure, boosted = session.layout.statistic("Force")
    green, text_colour = "rgb(0, 128, 0)", session.color(pure["name"])
    session.enter(boosted, "9")
    expect(session.color(boosted["name"]), green, "the colour of boosted 9 over pure 0")
    session.click(pure["name"])
    session.page.shortcut("a")
    session.page.shortcut("c")
    session.click(boosted["name"])
    session.page.shortcut("a")
    session.page.shortcut("v")
    expect([session.value(boosted["name"]), session.color(boosted["name"])], [pure["text"], text_colour],
           "the boosted field after Ctrl+V")
    session.page.shortcut("z")
    expect([session.value(boosted["name"]), session.color(boosted["name"])], ["9", green],
           "the boosted field after Ctrl+Z")
    session.page.shortcut("a")
    session.page.shortcut("x")
    expect([session.value(boosted["name"]), session.color(boosted["name"])], ["0", text_colour],
           "the boosted field after Ctrl+X")
    # The "0" of the emptied field is an edit of the field's own, as typing is: undo finds
    # no cut text to put back beside it ("09", then "00", if it were written by value).
    for attempt in ("first", "second"):
        session.page.shortcut("z")
        expect(session.value(boosted["name"]), "0", f"the boosted field after the cut and a {attempt} Ctrl+Z")
    session.expect_no_box("after the clipboard and undo")


@behaviour()
def AboutWindowFirstShowing(session):
    """"A propos" opens the about window modally over the main window's top-left corner, at
    its outer size (the main window's controls leave the accessibility tree); the memo has
    the focus with the caret at 0 and nothing selected and holds the credits; typing
    changes nothing; Tab goes to "Ok" and Shift+Tab back, and neither takes the focus out
    of the window; Escape, twice, presses nothing;
    Enter on "Ok" closes it, the focus goes back to "A propos" and a boosted value typed
    before is kept (no second activation)."""
    layout, page = session.layout, session.page
    about = About(session)
    _, boosted = layout.statistic("Force")
    session.enter(boosted, "5")
    about.open("the first time")
    window, main = session.rect(layout.about_name), session.rect(layout.main_name)
    place = [round(window[0] - main[0]), round(window[1] - main[1]), round(window[2]), round(window[3])]
    expect(place, [layout.about["left"], layout.about["top"], layout.about["width"], layout.about["height"]],
           "the about window's place from the main window's corner, and its outer size")
    expect(page.ax_nodes("button", CALCULER), [],
           "the main window's Calculer in the accessibility tree while the about window is open")
    expect(page.focused(), about.memo, "the focus at the first showing")
    expect(page.evaluate(f"[{session.element(about.memo)}.selectionStart, {session.element(about.memo)}.selectionEnd]"),
           [0, 0], "the caret and selection in the memo at the first showing")
    expect(session.value(about.memo), about.credits, "the memo's text")
    page.type_text("xy")
    page.press("Backspace", "Delete")
    expect(session.value(about.memo), about.credits, "the memo after typing")
    page.press("Tab")
    expect(page.focused(), about.ok, "the focus after Tab")
    page.press("Tab", modifiers=("Shift",))
    expect(page.focused(), about.memo, "the focus after Shift+Tab")
    tab_stays_inside(session, session.layout.about_name)
    for _ in range(3):
        if page.focused() == about.ok:
            break
        page.press("Tab")
    expect(page.focused(), about.ok, "the focus after Tab round the about window")
    for attempt in (1, 2):
        page.press("Escape")
        time.sleep(0.2)
        if not about.is_open():
            raise TestFailure(f"Escape ({attempt}) closed the about window")
        expect(page.focused(), about.ok, f"the focus after Escape ({attempt})")
    about.close_with(lambda: page.press("Enter"), "Enter on Ok")
    expect(session.value(boosted["name"]), "5", "the boosted value typed before the about window")


@behaviour()
def AboutWindowOpensWhereLeft(session):
    """The about window moved by its title bar (the focus staying where it was) opens
    again where it was left."""
    page, window = session.page, session.layout.about_name
    about = About(session)
    about.open("the first time")
    focused = page.focused()
    first = session.rect(window)
    title = page.evaluate(f"document.getElementById('{window}').getAttribute('aria-labelledby')")
    if not title:
        raise TestFailure("the about window has no aria-labelledby title")
    left, top, width, height = session.rect(title)
    page.drag((left + width / 2, top + height / 2), (left + width / 2 + 37, top + height / 2 + 23))
    moved = session.rect(window)
    expect([round(moved[0] - first[0]), round(moved[1] - first[1])], [37, 23], "the move of the about window")
    expect(page.focused(), focused, "the focus after moving the about window")
    about.close_with(lambda: session.click(about.ok), "a click on Ok")
    about.open("again")
    expect([round(v) for v in session.rect(window)], [round(v) for v in moved],
           "the about window's place when opened again")


@behaviour()
def Quitter(session):
    """"Quitter" ends the session as the program ends: in a tab with a history, which a
    page may not close, the main window goes (its controls leave the accessibility tree)
    and a notice with the application title takes the focus on its button, which starts
    the window again as at its first activation; a tab whose only page it is closes."""
    layout, page = session.layout, session.page
    if page.evaluate("history.length") < 2:
        raise TestFailure("the test needs a tab with a history")
    type_worked_example(session)
    session.press_button(QUITTER)
    wait_for(lambda: not page.ax_nodes("button", CALCULER), 3, "the main window to go")
    notice = page.evaluate("""(() => { const button = document.activeElement;
        const notice = button && button.closest('section, [role=dialog], [role=alertdialog], dialog');
        return button && button.tagName === 'BUTTON' && notice && notice.checkVisibility()
            ? [notice.textContent, button.textContent] : null; })()""")
    if notice is None:
        raise TestFailure("no notice with a focused button after Quitter")
    if layout.title not in notice[0]:
        raise TestFailure(f"the notice does not name {layout.title!r}: {notice[0]!r}")
    page.press("Enter")
    wait_for(lambda: page.ax_nodes("button", CALCULER), 3, "the main window to come back")
    check_first_activation(session)

    alone = page.browser.new_page(page.evaluate("location.href"))
    wait_for(lambda: alone.evaluate("window.puissanceReady !== undefined && document.readyState") == "complete", 10,
             "the page alone in a new tab")
    alone.evaluate("window.puissanceReady.then(() => 1)", await_promise=True)
    alone.ax_click("button", QUITTER)
    wait_for(lambda: alone.target not in page.browser.targets(), 5, "the tab to close")


@behaviour()
def AccessibilityTree(session):
    """In the accessibility tree every field is a textbox named as its row says (the rank
    read-only), every gauge a progressbar with its name and value, every button named by
    its caption; the error box is an alertdialog named by the application title."""
    layout, page = session.layout, session.page
    faults = []
    for row in layout.of_kind("Edit"):
        try:
            found = page.ax_find("textbox", row["accessibleName"])
            if found != row["name"]:
                faults.append(f"the textbox {row['accessibleName']!r} is {found}, not {row['name']}")
        except TestFailure as error:
            faults.append(str(error))
    for row in layout.of_kind("Button"):
        try:
            expect(page.ax_find("button", layout.name_of(row)), row["name"], f"the button {row['text']}")
        except TestFailure as error:
            faults.append(str(error))
    type_worked_example(session)
    for element, row in layout.gauges().items():
        nodes = page.ax_nodes("progressbar", row["accessibleName"])
        if len(nodes) != 1:
            faults.append(f"{len(nodes)} progressbars named {row['accessibleName']!r}")
            continue
        try:
            properties = page.ax_properties(nodes[0])
        except Unsupported as reason:
            session.say(f"no accessible values or states for automation ({reason}): roles and names checked")
            break
        value = properties.get("value")
        if str(properties.get("valuenow", value)) not in (str(example.GAUGES[element]), f"{example.GAUGES[element]}%"):
            faults.append(f"{row['name']}: value {value!r}, properties {properties}")
        for bound, expected in (("valuemin", 0), ("valuemax", 100)):
            if properties.get(bound) != expected:
                faults.append(f"{row['name']}: {bound} {properties.get(bound)!r}")
    try:
        readonly = [n for n in page.ax_nodes("textbox", layout.rank()["accessibleName"])
                    if page.ax_properties(n).get("readonly")]
        if len(readonly) != 1:
            faults.append("the rank's textbox is not read-only in the accessibility tree")
    except Unsupported:
        pass
    session.click(layout.statistic("Sag")[1]["name"])
    page.shortcut("a")
    page.type_text("z")
    session.wait_box("after a letter in boosted Sag")
    boxes = page.ax_nodes("alertdialog", layout.title)
    if len(boxes) != 1:
        faults.append(f"{len(boxes)} alertdialogs named {layout.title!r} with a box open")
    elif page.ax_element_id(boxes[0]) != "ErrorBox":
        faults.append("the alertdialog is not #ErrorBox")
    if page.ax_nodes("button", CALCULER):
        faults.append("Calculer stays in the accessibility tree while the box is open")
    open_error_boxes(session)
    if faults:
        raise TestFailure("; ".join(faults))


@behaviour()
def HighDensityScreen(session):
    """At two device pixels to a CSS pixel (a high-density desktop screen), every control at
    its place with the rank's label on its two lines, and after the worked example every
    gauge, pixel for pixel, as the build's glyphs draw it: the same picture as the desktop
    program's gauge at twice its size."""
    session.use_ratio(2)
    check_places(session)
    type_worked_example(session)
    check_worked_example(session)
    keep_picture(session, "ratio-2")


@behaviour()
def ControlsAtTheirPlaces(session):
    """Every control at its row's place and size inside its parent (a group's children
    from the group's top-left corner); each label that is not wrapped keeps its right edge
    at its row's Left + Width; the wrapped rank label shows two lines."""
    check_places(session)


@behaviour()
def WindowShownBeforeAnyScript(session):
    """The window as it opens is in the page before any script runs: the page opened with
    scripts turned off has every control of the main window at its row's place, and each
    with the element, role, accessible name, text and colour that the page shows once it
    is ready; the gauges show their frame, their white back and their "0%" in black; the
    texts are in the window's font."""
    layout, page = session.layout, session.page
    address = page.evaluate("location.href")
    try:
        still = page.browser.new_page(scripts=False)
    except Unsupported as reason:
        # The same page from disk without its script elements runs no script either.
        session.say(f"no tab with scripts off ({reason}): the page's copy without its scripts opened")
        with open(urllib.parse.unquote(urllib.parse.urlparse(address).path), encoding="utf-8") as source:
            html = re.sub(r"<script\b.*?</script>", "", source.read(), flags=re.S)
        folder = tempfile.mkdtemp(prefix="puissance-no-script-")
        address = "file://" + os.path.join(folder, "puissance.html")
        with open(address[len("file://"):], "w", encoding="utf-8") as copy:
            copy.write(html)
        still = page.browser.new_page()
    still.open(address, ready=False)
    expect(still.evaluate("typeof window.puissanceReady"), "undefined", "the page's script with scripts off")
    still_session = Session(still, layout, session.origin, engine=session.engine)
    still_session.glyphs = session.glyphs
    check_places(still_session)
    if session.screenshots:
        still.save_screenshot(f"{session.screenshots}-no-script.png")
    # Before the script, the text is the system's smoothed one.
    check_gauge_pixels(still_session, {element: 0 for element in layout.gauges()}, text_tolerance=128)
    names = json.dumps([layout.main_name, *layout.rows])
    describe = f"""({names}).map(name => {{ const e = document.getElementById(name);
        return e && [e.tagName, [...e.classList].sort().join(' '), e.getAttribute('role'),
          e.getAttribute('aria-label'), e.getAttribute('aria-valuetext'), e.parentElement.id,
          e instanceof HTMLInputElement ? e.value : e.textContent, e.readOnly === true,
          getComputedStyle(e).color]; }})"""
    ready = dict(zip([layout.main_name, *layout.rows], page.evaluate(describe)))
    for name, shown in zip([layout.main_name, *layout.rows], still.evaluate(describe)):
        expect(shown, ready[name], f"{name} before any script, against the ready page")
    # The window's font comes with the style sheet, and no text shows in another face
    # while it loads (display "block"): every label's text is as wide as on the ready page.
    faces = wait_for(lambda: still.evaluate(
        "(() => { const f = [...document.fonts].map(f => [f.family.replace(/\"/g, ''), f.display, f.status]);"
        " return f.every(face => face[2] === 'loaded') && f; })()"), 10, "the page's fonts loaded with scripts off")
    expect(faces, [["DejaVu Sans Condensed Latin", "block", "loaded"]], "the page's fonts with scripts off")
    widths = f"""({json.dumps([row["name"] for row in layout.of_kind("Label")])}).map(name => {{
        const range = document.createRange(); range.selectNodeContents(document.getElementById(name));
        return Math.round(range.getBoundingClientRect().width * 100) / 100; }})"""
    expect(still.evaluate(widths), page.evaluate(widths), "the labels' text widths before any script")
