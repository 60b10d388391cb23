"""Phones and touch screens, in each engine: the engine's device emulation (a mobile
viewport whose width is the device's, touch events, a coarse pointer) at each size of
page_session.PHONES; the one-column page, fingers' targets, the worked example by taps,
the boxes and the field above the keyboard (page_test.py runs them).
"""



from page_session import (About, CALCULER, DESKTOP, PHONES, behaviour, check_places, check_worked_example,
                          emulate, expect, keep_picture, press_beside_the_controls, tab_walk)
from testing import TestFailure, wait_for
import worked_example as example

FINGER = 44  # CSS pixels each way for a finger's target (WCAG 2.5.5)
POINTER = 24  # for a pointer's target where the controls reflow (WCAG 2.2 2.5.8)
FINGER_TEXT = 16  # the smallest field text no browser zooms in on when it takes the focus


def targets(session):
    """Every visible field and button of the page: [id, left, top, width, height, font size]."""
    return session.page.evaluate("""[...document.querySelectorAll('input, textarea, button')]
        .filter(e => e.getClientRects().length > 0 && !e.closest('dialog:not([open])'))
        .map(e => { const r = e.getBoundingClientRect();
                    return [e.id, r.left, r.top, r.width, r.height, parseFloat(getComputedStyle(e).fontSize)]; })""")


def tap(session, name, press=None):
    """Brings the element into view as a finger's scroll would, then taps its middle (or
    presses it with `press`, given a point)."""
    session.page.evaluate(f"{session.element(name)}.scrollIntoView({{block: 'nearest'}})")
    left, top, width, height = session.rect(name)
    (press or session.page.tap)(left + width / 2, top + height / 2)


def check_one_column(session, width, size):
    """The reflowed window at `width`: no sideways scroll; every target inside the view, at
    least `size` each way, none over another; a statistic's pure and boosted fields on one
    line, each gauge on its power's line and across most of its group."""
    layout, page, faults = session.layout, session.page, []
    scroll = page.evaluate("[document.scrollingElement.scrollWidth, document.scrollingElement.clientWidth]")
    if scroll[0] > scroll[1]:
        faults.append(f"the page scrolls sideways: {scroll[0]} wide in {scroll[1]}")
    boxes = targets(session)
    for name, left, top, w, h, _ in boxes:
        if left < 0 or left + w > width + 0.5:
            faults.append(f"{name} lies across the view's edge: {left:.1f} to {left + w:.1f}")
        if w < size or h < size:
            faults.append(f"{name} is {w:.1f}×{h:.1f}, under {size}×{size}")
    for at, (a, al, at_, aw, ah, _) in enumerate(boxes):
        for b, bl, bt, bw, bh, _ in boxes[at + 1:]:
            if al < bl + bw and bl < al + aw and at_ < bt + bh and bt < at_ + ah:
                faults.append(f"{a} and {b} overlap")
    for stat in example.STATISTICS:
        pure, boosted = (session.rect(row["name"]) for row in layout.statistic(stat))
        if abs(pure[1] - boosted[1]) > 0.5:
            faults.append(f"{stat}: the pure field at {pure[1]:.1f}, the boosted one at {boosted[1]:.1f}")
    group = session.rect(layout.power_group)
    for element, gauge_row in layout.gauges().items():
        gauge, power = session.rect(gauge_row["name"]), session.rect(layout.powers()[element]["name"])
        if not (gauge[1] < power[1] + power[3] and power[1] < gauge[1] + gauge[3]) or gauge[0] > power[0]:
            faults.append(f"the {element} gauge is not on its power's line, before it")
        if gauge[2] < group[2] / 3:
            faults.append(f"the {element} gauge is {gauge[2]:.1f} wide in a group {group[2]:.1f} wide")
    if faults:
        raise TestFailure(f"at {width}: " + "; ".join(faults))


@behaviour()
def FitsPhonesAndTablets(session):
    """At 320×568, 360×800, 390×844 and 768×1024 with touch, the window in one column: no
    sideways scroll, Tab in the rows' tab order, every field and button at least 44×44
    with 16-pixel text and none over another, a statistic's two fields on one line, each gauge on its power's line;
    narrower than the controls with a mouse, targets of 24×24; in a desktop viewport with
    a mouse every control at its place. The fields ask for a text keyboard (the minus
    sign), their Enter key says "done", a tap waits for no second tap, pinch zoom stays."""
    page, faults = session.page, []
    viewport = page.evaluate("document.querySelector('meta[name=viewport]').content")
    if "maximum-scale" in viewport or "user-scalable" in viewport:
        faults.append(f"the viewport forbids zooming: {viewport!r}")
    fields = page.evaluate("""[...document.querySelectorAll('.MainWindow input')].map(e =>
        [e.id, e.inputMode, e.enterKeyHint ?? e.getAttribute('enterkeyhint'), getComputedStyle(e).touchAction])""")
    expect(len(fields), len(session.layout.of_kind("Edit")), "the fields")
    for name, mode, hint, action in fields:
        if mode not in ("", "text") or hint != "done" or action != "manipulation":
            faults.append(f"{name}: inputmode {mode!r}, enterkeyhint {hint!r}, touch-action {action!r}")
    if faults:
        raise TestFailure("; ".join(faults))
    order = session.layout.tab_order()
    touch = session.can_touch()
    for width, height in PHONES:
        emulate(session, width, height, touch)
        if width == PHONES[0][0]:
            stops = [name for name, _ in tab_walk(session, (), len(order) + 1) if name != ""][:len(order)]
            expect(stops, order[1:] + order[:1], f"the stops of Tab at {width}×{height}")
        if touch:
            check_one_column(session, width, FINGER)
            small = [(name, font) for name, *_, font in targets(session) if font < FINGER_TEXT]
            expect(small, [], f"targets with text under {FINGER_TEXT} pixels at {width}×{height}")
        elif width < session.layout.main["extentRight"]:
            check_one_column(session, width, POINTER)
        else:
            check_places(session)
        keep_picture(session, f"{width}x{height}")
    narrow = session.layout.main["extentRight"] // 2 + 60
    emulate(session, narrow, 700, touch=False)
    check_one_column(session, narrow, POINTER)
    keep_picture(session, f"{narrow}x700-mouse")
    emulate(session, *DESKTOP, touch=False)
    check_places(session)
    keep_picture(session, f"{DESKTOP[0]}x{DESKTOP[1]}-mouse")


@behaviour()
def WorkedExampleByTaps(session):
    """On a 390×844 phone the worked example entered by taps and the on-screen keyboard's
    text input: a tap focuses the field under the finger with the caret in it, the text is
    selected (the phone's "select all") and replaced by one input-method edit; a tap on
    "Calculer" computes at once; a tap on a label, a gauge or a group's frame leaves the
    focus in its field; the copy of the address, below the window, fits the view and a
    finger."""
    layout, page = session.layout, session.page
    emulate(session, 390, 844)
    entries = [(layout.statistic("Sag")[1], example.SAG), (layout.statistic("Int")[1], example.INT)] + \
        [(row, example.SPELLS[element]) for element, row in layout.spells().items()]
    for row, text in entries:
        tap(session, row["name"])
        expect(page.focused(), row["name"], "the focus after a tap")
        caret = page.evaluate("[document.activeElement.selectionStart, document.activeElement.value.length]")
        if not 0 <= caret[0] <= caret[1]:
            raise TestFailure(f"the caret in {row['name']} after a tap: {caret}")
        page.evaluate("document.activeElement.select()")
        page.insert_text(text)
        session.expect_no_box(f"after {text!r} into {row['name']}")
        expect(session.value(row["name"]), text, f"{row['name']} after the keyboard's input")
    press_beside_the_controls(session, page.tap)
    tap(session, layout.button(CALCULER)["name"])
    check_worked_example(session)
    # Below the window, the copy of the address within the view and sized for a finger.
    page.evaluate("document.getElementById('CopyAddress').scrollIntoView({block: 'nearest'})")
    left, _, width, height = session.rect("CopyAddress")
    if left < 0 or left + width > 390 or width < FINGER or height < FINGER:
        raise TestFailure(f"the copy of the address at {left:.1f}, {width:.1f}×{height:.1f}")
    keep_picture(session, "390x844")


@behaviour()
def BoxesFitAPhone(session):
    """At 320×568 with touch, the two error boxes of a letter in a pure field and the about
    window lie inside the view, their buttons and close boxes at least 44×44, each closed
    by a tap (in an engine without touch: with a mouse, at least 24×24, each closed by a
    click)."""
    layout, page = session.layout, session.page
    touch = session.can_touch()
    size, press = (FINGER, page.tap) if touch else (POINTER, page.click)
    emulate(session, 320, 568, touch)
    pure = layout.statistic("Dext")[0]
    tap(session, pure["name"], press)
    page.evaluate("document.activeElement.select()")
    page.insert_text("a")
    messages = []
    for count in (1, 2):
        messages.append(session.wait_box("after the letter"))
        box = page.evaluate("""(() => { const d = document.getElementById('ErrorBox');
            if (!d.counted) { d.counted = true; d.closes = 0; d.addEventListener('close', () => d.closes++); }
            return [d, d.querySelector('.Ok'), d.querySelector('.CloseBox')].map(e => {
                const r = e.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; }); })()""")
        check_inside(box[0], (320, 568), "the error box")
        for rect, what in ((box[1], "its OK"), (box[2], "its close box")):
            if rect[2] < size or rect[3] < size:
                raise TestFailure(f"{what} is {rect[2]:.1f}×{rect[3]:.1f}")
        keep_picture(session, f"box{count}-320x568")
        press(box[1][0] + box[1][2] / 2, box[1][1] + box[1][3] / 2)
        wait_for(lambda: page.evaluate("document.getElementById('ErrorBox').closes") == count, 3,
                 f"a tap on OK to close box {count}")
    wait_for(lambda: session.box() is None, 3, "the second box to close")
    expect(messages, [example.not_integer_box("a")] * 2, "the boxes")
    expect(page.focused(), pure["name"], "the focus after the boxes")
    about = About(session)
    tap(session, about.opener, press)
    wait_for(about.is_open, 3, "the about window to open")
    rects = page.evaluate(f"""[document.getElementById('{layout.about_name}'), document.getElementById('{about.memo}'),
        document.getElementById('{about.ok}')].map(e => {{ const r = e.getBoundingClientRect();
        return [r.left, r.top, r.width, r.height]; }})""")
    check_inside(rects[0], (320, 568), "the about window")
    check_inside(rects[1], (320, 568), "the credits")
    if rects[2][2] < size or rects[2][3] < size:
        raise TestFailure(f"the about window's Ok is {rects[2][2]:.1f}×{rects[2][3]:.1f}")
    keep_picture(session, "about-320x568")
    press(rects[2][0] + rects[2][2] / 2, rects[2][1] + rects[2][3] / 2)
    wait_for(lambda: not about.is_open(), 3, "a tap on Ok to close the about window")


def check_inside(rect, view, what):
    left, top, width, height = rect
    if left < 0 or top < 0 or left + width > view[0] + 0.5 or top + height > view[1] + 0.5:
        raise TestFailure(f"{what} at {[round(v, 1) for v in rect]} does not fit {view[0]}×{view[1]}")


@behaviour()
def FieldStaysAboveTheKeyboard(session):
    """On a 390×844 phone, the lowest field focused at the bottom of the view, then the
    view's height shrunk by an on-screen keyboard's 340 pixels: the field lies inside the
    visual viewport. (An engine without touch: the field clicked, the view shrunk alike.)"""
    page, layout = session.page, session.layout
    touch = session.can_touch()
    emulate(session, 390, 844, touch)
    lowest = max(layout.of_kind("Edit"), key=lambda row: session.rect(row["name"])[1])["name"]
    tap(session, lowest, page.tap if touch else page.click)
    expect(page.focused(), lowest, "the focus after a tap")
    page.evaluate(f"{session.element(lowest)}.scrollIntoView({{block: 'end'}})")
    top, height = session.rect(lowest)[1], session.rect(lowest)[3]
    if top + height <= 844 - 340:
        raise TestFailure(f"{lowest} ends at {top + height:.1f}: the keyboard would not cover it")
    page.set_viewport(390, 844 - 340, touch=touch)

    def inside():
        rect = session.rect(lowest)
        view = page.evaluate("[visualViewport.offsetTop, visualViewport.height]")
        return rect[1] >= view[0] - 0.5 and rect[1] + rect[3] <= view[0] + view[1] + 0.5

    wait_for(inside, 3, f"{lowest} inside the visual viewport over the keyboard")
    expect(page.focused(), lowest, "the focus with the keyboard up")
    keep_picture(session, "keyboard-390x504")
