"""A dark desktop and the browser's audits, in each engine: the page in the dark scheme
(its colours and their contrast, the gauges' pictures), and the accessibility and
contrast audits at every width (page_test.py runs them).
"""

import json

from axe import axe_violations
from page_session import (About, DESKTOP, PHONES, behaviour, check_worked_example, emulate, expect,
                          keep_picture, open_error_boxes, parse_rgb, type_worked_example)
from testing import TestFailure, Unsupported

# A dark desktop: the browser told the system prefers dark (as a desktop in dark mode does).
DARK_GREEN_CONTRAST = 4.5  # WCAG 1.4.3 for text under 18 pixels


def expect_scheme(session, scheme):
    expect(session.page.evaluate(f"matchMedia('(prefers-color-scheme: {scheme})').matches"), True,
           f"the {scheme} scheme")


def luminance(colour):
    def linear(channel):
        channel /= 255
        return channel / 12.92 if channel <= 0.04045 else ((channel + 0.055) / 1.055) ** 2.4
    red, green, blue = (linear(channel) for channel in colour)
    return 0.2126 * red + 0.7152 * green + 0.0722 * blue


def contrast(first, second):
    darker, lighter = sorted((luminance(first), luminance(second)))
    return (lighter + 0.05) / (darker + 0.05)


def background_and_text(session, name, inset=3):
    """The colours of an element's face and its text, from a screenshot of its inside:
    the commonest pixel, and the pixel of the greatest contrast with it (a glyph's core)."""
    left, top, width, height = (round(v) for v in session.rect(name))
    scroll_x, scroll_y = session.page.evaluate("[scrollX, scrollY]")
    picture = session.page.screenshot((left + scroll_x + inset, top + scroll_y + inset,
                                       width - 2 * inset, height - 2 * inset))
    pixels = [picture.pixel(x, y) for y in range(picture.height) for x in range(picture.width)]
    face = max(set(pixels), key=pixels.count)
    return face, max(pixels, key=lambda pixel: contrast(pixel, face))


def dark(colour, what, faults, limit=80):
    if max(colour) > limit:
        faults.append(f"{what} is {colour}, not dark")


def light(colour, what, faults, limit=200):
    if min(colour) < limit:
        faults.append(f"{what} is {colour}, not light")


def gauge_pictures(session):
    scroll_x, scroll_y = session.page.evaluate("[scrollX, scrollY]")
    pictures = {}
    for element, row in session.layout.gauges().items():
        left, top, width, height = (round(v) for v in session.rect(row["name"]))
        picture = session.page.screenshot((left + scroll_x, top + scroll_y, width, height))
        pictures[element] = [picture.pixel(x, y) for y in range(height) for x in range(width)]
    return pictures


TEXTS = ".Label, .Caption, input, textarea, button, #ErrorBox .Message, #CopyStatus, #AddressNotice, #Closed p"


def parse_colour(css):
    """An "rgb(...)" or "rgba(...)" colour: its red, green and blue bytes and its alpha."""
    parts = [float(part) for part in css[css.index("(") + 1:css.index(")")].split(",")]
    return tuple(parts[:3]), (parts[3] if len(parts) > 3 else 1.0)


def contrast_audit(session, what):
    """Every visible text of the page against the colours behind it, as the browser's
    developer tools find them for their contrast check (Chromium's CSS.getBackgroundColors,
    blended from the page's bottom up), or, in an engine whose automation has no such
    query, the face of the text's nearest ancestor that has one: at least 4.5:1 (WCAG
    1.4.3; no text here is large)."""
    page, faults = session.page, []
    texts = page.evaluate(f"""(() => {{ const found = [];
        for (const e of document.querySelectorAll({json.dumps(TEXTS)})) {{
          const text = e instanceof HTMLInputElement || e instanceof HTMLTextAreaElement ? e.value : e.textContent;
          if (e.getClientRects().length === 0 || !text || !text.trim() || e.closest('dialog:not([open])')) continue;
          let under = e;  // for a field, whose text the browser's check skips: its own face
          while (under && getComputedStyle(under).backgroundColor === 'rgba(0, 0, 0, 0)') under = under.parentElement;
          e.dataset.audit = '';
          found.push([e.id || e.className, [...e.classList].pop() || '', getComputedStyle(e).color,
                      under ? getComputedStyle(under).backgroundColor : 'rgb(255, 255, 255)']); }}
        return found; }})()""")
    try:
        behind_each = page.background_colours("[data-audit]")
        expect(len(behind_each), len(texts), f"the texts audited {what}")
    except Unsupported as reason:
        session.say(f"no query of the colours behind a text ({reason}): each text's nearest face used")
        behind_each = [[] for _ in texts]
    page.evaluate("document.querySelectorAll('[data-audit]').forEach(e => { delete e.dataset.audit; })")
    worst = None
    face, _ = parse_colour(session.css_color("var(--face)"))
    for (name, last_class, text_css, under), behind in zip(texts, behind_each):
        text, _ = parse_colour(text_css)
        if not behind and (session.engine != "chromium" or last_class in ("Edit", "Memo")):
            behind = [under]
        if not behind:
            faults.append(f"{name}: no background colour found")
        for css in behind:
            colour, alpha = parse_colour(css)
            # A translucent colour over the window's face, which is under every box.
            colour = tuple(alpha * c + (1 - alpha) * f for c, f in zip(colour, face))
            ratio = contrast(text, colour)
            if worst is None or ratio < worst[0]:
                worst = (ratio, name, text, colour)
            if ratio < 4.5:
                faults.append(f"{name}: {text} on {tuple(round(c) for c in colour)}, {ratio:.2f}:1")
    print(f"  contrast {what}: {len(texts)} texts, the lowest {worst[0]:.2f}:1 ({worst[1]})")
    if faults:
        raise TestFailure(f"texts under 4.5:1 {what}: " + "; ".join(faults[:8]))


@behaviour()
def DarkDesktop(session):
    """With the system in dark mode, the page around the window, the window's face, a
    field's face and text, the error box and the about window are dark with light text;
    a boosted value's green, lighter, keeps a contrast of at least 4.5:1 on its field; the
    gauges are the same pixels as in the light scheme (white back, their bars' colours).
    The browser's contrast audit reports nothing in either scheme, at a desktop's width and
    at a phone's."""
    layout, page, faults = session.layout, session.page, []
    expect_scheme(session, "light")
    touch = session.can_touch()
    type_worked_example(session)
    check_worked_example(session)
    _, boosted = layout.statistic("Sag")
    light_green = session.color(boosted["name"])
    expect(light_green, "rgb(0, 128, 0)", "the boosted Sag's green in the light scheme")
    gauges = gauge_pictures(session)
    # The light scheme's colours are the system's, as before there was a dark one.
    width, height = page.evaluate("[innerWidth, innerHeight]")
    expect(page.screenshot((width - 20, height - 20, 10, 10)).pixel(5, 5), parse_rgb(session.css_color("ButtonFace")),
           "the page around the window in the light scheme")
    expect(background_and_text(session, layout.rank()["name"])[0], parse_rgb(session.css_color("Field")),
           "the rank field's face in the light scheme")
    contrast_audit(session, "in the light scheme")
    # The page opened anew in the dark scheme, the gauges drawn in it.
    session.reopen("dark")
    page = session.page
    type_worked_example(session)
    session.expect_no_box("after the worked example in the dark scheme")
    keep_picture(session, "dark")
    # Around the window and inside it, past the controls' extent, is the window's face.
    around = page.screenshot((width - 20, height - 20, 10, 10)).pixel(5, 5)
    dark(around, "the page around the window", faults)
    frame = session.element(layout.statistic("Force")[0]["parent"])
    face = page.evaluate(f"""(() => {{ const r = {frame}.querySelector('.Frame').getBoundingClientRect();
        for (let y = r.top + 4; y < r.bottom - 4; y += 2)
          for (let x = r.left + 4; x < r.right - 4; x += 2)
            if (document.elementFromPoint(x, y)?.classList.contains('Frame')) return [x, y];
        return null; }})()""")
    if face is None:
        raise TestFailure("no point of the pure Force field's group clear of its controls")
    inside = page.screenshot((face[0], face[1], 1, 1)).pixel(0, 0)
    dark(inside, "the window's face inside a group", faults)
    if inside != around:
        faults.append(f"the window's face {inside} differs from the page around it {around}")
    field_face, field_text = background_and_text(session, layout.rank()["name"])
    dark(field_face, "the rank field's face", faults, limit=60)
    light(field_text, "the rank's text", faults)
    green_face, green = background_and_text(session, boosted["name"])
    ratio = contrast(green, green_face)
    print(f"  dark: page {around}, face {inside}, field {field_face} with text {field_text} "
          f"({contrast(field_text, field_face):.1f}:1), green {green} on {green_face} ({ratio:.2f}:1)")
    if ratio < DARK_GREEN_CONTRAST or not green[1] > max(green[0], green[2]) + 60:
        faults.append(f"the boosted green {green} on {green_face}: {ratio:.2f}:1")
    expect(session.color(boosted["name"]), "rgb(96, 200, 96)", "the boosted Sag's green in the dark scheme")
    after = gauge_pictures(session)
    for element in gauges:
        if after[element] != gauges[element]:
            changed = sum(a != b for a, b in zip(after[element], gauges[element]))
            faults.append(f"the {element} gauge: {changed} pixels differ from the light scheme's")
    contrast_audit(session, "in the dark scheme at the desktop's width")
    emulate(session, 390, 844, touch)
    keep_picture(session, "dark-390x844")
    contrast_audit(session, "in the dark scheme at 390×844")
    for scheme in ("light", "dark"):
        session.reopen(scheme)
        page = session.page
        type_worked_example(session)
        if scheme == "light":
            emulate(session, 390, 844, touch)
            contrast_audit(session, "in the light scheme at 390×844")
    emulate(session, *DESKTOP, touch=False)
    # The about window and the error box.
    about = About(session)
    about.open("in the dark scheme")
    box_face, box_text = background_and_text(session, about.memo)
    dark(box_face, "the credits' face", faults, limit=60)
    light(box_text, "the credits' text", faults)
    window = session.rect(layout.about_name)
    client = page.screenshot((window[0] + 8, window[1] + window[3] - 8, 1, 1)).pixel(0, 0)
    dark(client, "the about window's face", faults)
    contrast_audit(session, "over the about window")
    expect(axe_violations(page), [], "axe-core's serious and critical findings over the about window")
    keep_picture(session, "dark-about")
    about.close_with(lambda: session.click(about.ok), "a click on Ok")
    session.click(layout.statistic("Dext")[0]["name"])
    page.shortcut("a")
    page.type_text("a")
    session.wait_box("after a letter")
    message_face, message_text = background_and_text(session, "ErrorBox.Message", inset=0)
    dark(message_face, "the error box's face", faults)
    light(message_text, "the error box's text", faults)
    contrast_audit(session, "over the error box")
    expect(axe_violations(page), [], "axe-core's serious and critical findings over the error box")
    keep_picture(session, "dark-box")
    open_error_boxes(session)
    if faults:
        raise TestFailure("; ".join(faults))


@behaviour()
def BrowserAuditsAtEveryWidth(session):
    """At the phones' and the tablet's sizes with touch and at a desktop's with a mouse, in
    the light and the dark scheme, the worked example computed: the browser reports no
    issue of its own (its audits: forms, content security policy, deprecations and the
    rest, and its forms check where it has one), axe-core finds nothing serious or
    critical, and every text keeps 4.5:1 against the colours the browser finds behind it."""
    faults = []
    touch = session.can_touch()
    for scheme in ("light", "dark"):
        if scheme != "light":
            session.reopen(scheme)
        expect_scheme(session, scheme)
        page = session.page
        type_worked_example(session)
        if scheme == "light":  # the gauges' colours are the light scheme's
            check_worked_example(session)
        session.expect_no_box(f"after the worked example in the {scheme} scheme")
        for width, height, phone in [(w, h, True) for w, h in PHONES] + [(*DESKTOP, False)]:
            emulate(session, width, height, phone and touch)
            where = f"{scheme}, {width}×{height}"
            try:
                faults += [f"{where}: {note}" for note in page.audit_issues()]
            except Unsupported as reason:
                session.say(f"no audit reports of the browser's own ({reason})")
            faults += [f"{where}: axe-core: {violation}" for violation in axe_violations(page)]
            try:
                contrast_audit(session, where)
            except TestFailure as error:
                faults.append(str(error))
    if faults:
        raise TestFailure(f"{len(faults)} audit reports: " + "; ".join(faults[:6]))
