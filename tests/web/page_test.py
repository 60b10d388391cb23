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

Usage: page_test.py WEB_DIR [TEST...] [--engine chromium|firefox|webkit] [--list] [--screenshots DIR]
  WEB_DIR holds puissance.html, site/ and controls.json (build-web/web).
"""

import importlib
import json
import os
import re
import shutil
import sys
import tempfile
import time
import urllib.parse
import urllib.request

from axe import axe_violations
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


# The tests.

@behaviour()
def StartsReady(session):
    """The first activation: the title is the main window's caption, the focus is in the
    first field of the tab order with its whole text selected, the boosted fields show
    their pure twins' text, the rank and power fields are empty, every gauge is at 0."""
    expect(session.page.evaluate("document.title"), session.layout.main["caption"], "the page's title")
    check_first_activation(session)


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


@behaviour()
def WorkedExample(session):
    """The worked example typed with real keys into the page opened from disk: rank 3,
    the six powers, the six gauges by aria-valuenow and by their pixels (bar length, the
    percentage inverted over the bar)."""
    type_worked_example(session)
    check_worked_example(session)


@behaviour(opened="site")
def WorkedExampleOverHttp(session):
    """The worked example on the site served over HTTP, and every request the page made
    went to the page's own origin (a picture written into the style sheet as a data:
    address is no request to anyone)."""
    type_worked_example(session)
    check_worked_example(session)
    foreign = [url for url in session.page.requests
               if not url.startswith(session.origin + "/") and not url.startswith("data:")]
    expect(foreign, [], "requests to another origin")


@behaviour(opened="site")
def ManifestOverHttp(session):
    """The site's page links a web app manifest that the browser reads without error,
    named, starting within the site, and whose icons the site serves with their types. (An
    engine with no reading of manifests for its automation has the manifest read as JSON
    from the address the page links.)"""
    page = session.page
    try:
        url, errors, data = page.manifest()
        expect(errors, [], "the browser's errors in the manifest")
    except Unsupported as reason:
        session.say(f"no manifest reader ({reason}): the linked manifest read as JSON")
        url = page.evaluate("document.querySelector('link[rel=manifest]').href")
        with urllib.request.urlopen(url, timeout=5) as reply:
            expect(reply.headers.get_content_type(), "application/manifest+json", "the manifest's type")
            data = json.loads(reply.read().decode("utf-8"))
    if not url.startswith(session.origin + "/"):
        raise TestFailure(f"the manifest's address is {url!r}")
    if not (data.get("name") or data.get("short_name")):
        raise TestFailure(f"the manifest names nothing: {data}")
    start = urllib.parse.urljoin(url, data.get("start_url", "."))
    if not start.startswith(session.origin + "/"):
        raise TestFailure(f"the manifest starts at {start}")
    icons = data.get("icons", [])
    if not icons:
        raise TestFailure("the manifest has no icon")
    for icon in icons:
        address = urllib.parse.urljoin(url, icon["src"])
        with urllib.request.urlopen(address, timeout=5) as reply:
            kind = reply.headers.get_content_type()
        if not address.startswith(session.origin + "/") or ("type" in icon and icon["type"] != kind):
            raise TestFailure(f"the icon {address} is served as {kind}, declared {icon.get('type')}")


# The address's fragment.

COPY_ADDRESS = "Copier l'adresse de ce personnage"

# The worked example's fragment: "v1=", then the five pure statistics, the five boosted
# ones and the six spell powers, as typed (the pure ones left at 0).
EXAMPLE_FRAGMENT = "v1=" + ",".join(
    ["0"] * 5 + ["0", "0", "0", example.SAG, example.INT] + [example.SPELLS[e] for e in example.ELEMENTS])

NOTICE = "document.getElementById('AddressNotice')"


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


def fragments_sent(session, *pages, opened=()):
    """The requests of the pages, and those the site received, that carry a fragment or
    the character's values. The loads of the addresses `opened` themselves are left out
    of the pages' lists (an engine reports a tab's navigation with the address's fragment,
    which is never sent): what the site received says whether they carried it."""
    sent = [url for page in pages for url in page.requests
            if ("#" in url or "v1=" in url) and url not in opened]
    if session.site:
        sent += [target for target in session.site.targets if "v1=" in target or "#" in target]
    return sent


@behaviour(opened="site")
def AddressCarriesTheCharacter(session):
    """The typed fields go into the address's fragment as they are typed, with no history
    entry per edit; the button below the window copies the address, which opened in another
    tab shows the same fields and results at once, as after "Calculer"; no request, of
    either tab, carries the fragment."""
    page, layout = session.page, session.layout
    expect(page.evaluate("location.hash"), "", "the fragment at start")
    expect(page.ax_nodes("button", COPY_ADDRESS), [], "the copy button before a character is typed")
    entries = page.evaluate("history.length")
    session.enter(layout.statistic("Sag")[1], example.SAG)
    expect(page.evaluate("location.hash"), "#v1=0,0,0,0,0,0,0,0," + example.SAG + ",0,0,0,0,0,0,0",
           "the fragment after typing boosted Sag")
    type_worked_example(session)
    check_worked_example(session)
    expect(page.evaluate("location.hash"), "#" + EXAMPLE_FRAGMENT, "the fragment after the worked example")
    expect(page.evaluate("history.length"), entries, "the history's entries after typing")

    readable = clear_clipboard(session)
    session.press_button(COPY_ADDRESS)
    if readable:
        copied = wait_for(lambda: page.evaluate("navigator.clipboard.readText()", await_promise=True), 5,
                          "the address in the clipboard")
    else:
        wait_for(lambda: page.evaluate("document.getElementById('CopyStatus').textContent") ==
                 page.evaluate("document.getElementById('CopyStatus').dataset.copied"), 5, "the copy's status")
        copied = page.evaluate("location.href")
    expect(copied, session.origin + "/#" + EXAMPLE_FRAGMENT, "the copied address")

    other = page.browser.new_page(copied)
    wait_for(lambda: other.evaluate("window.puissanceReady !== undefined && document.readyState") == "complete", 10,
             "the copied address in a new tab")
    other.evaluate("window.puissanceReady.then(() => 1)", await_promise=True)
    opened = Session(other, layout, session.origin, session.site, session.engine)
    check_worked_example(opened)
    expect(other.focused(), layout.tab_order()[0], "the focus in the opened address")
    expect(other.evaluate(f"{NOTICE}.hidden"), True, "the notice hidden for a good address")
    expect(other.evaluate("location.hash"), "#" + EXAMPLE_FRAGMENT, "the opened address's fragment")
    other.check_faults()
    expect(fragments_sent(session, page, other, opened=(copied,)), [], "requests that carry the fragment")


@behaviour()
def AddressSharedOnATouchScreen(session):
    """On a touch screen (a coarse pointer) the copy button hands the address to the
    system's share sheet (navigator.share, recorded here: Chromium on Linux has none), not
    to the clipboard; with a mouse it goes to the clipboard."""
    page, layout = session.page, session.layout
    viewport = page.evaluate("[innerWidth, innerHeight]")
    page.set_viewport(*viewport, touch=True)  # an engine without touch skips the test here
    page.set_viewport(*viewport)
    if not clear_clipboard(session):
        raise Unsupported("the clipboard is not readable by the page")
    page.evaluate("navigator.share = async (data) => { window.puissanceShared = JSON.stringify(data); }")
    session.enter(layout.statistic("Sag")[1], example.SAG)
    page.set_viewport(*viewport, touch=True)
    expect(page.evaluate("matchMedia('(pointer: coarse)').matches"), True, "a coarse pointer under touch emulation")
    session.press_button(COPY_ADDRESS)
    shared = wait_for(lambda: page.evaluate("window.puissanceShared"), 5, "the address shared")
    expect(json.loads(shared), {"title": page.evaluate("document.title"), "url": page.evaluate("location.href")},
           "what was shared")
    expect(page.evaluate("navigator.clipboard.readText()", await_promise=True), "", "the clipboard after sharing")
    page.set_viewport(*viewport)
    page.evaluate("window.puissanceShared = undefined")
    session.press_button(COPY_ADDRESS)
    copied = wait_for(lambda: page.evaluate("navigator.clipboard.readText()", await_promise=True), 5,
                      "the address in the clipboard")
    expect(copied, page.evaluate("location.href"), "the copied address")
    expect(page.evaluate("window.puissanceShared"), None, "what was shared with a mouse")


# Addresses the page must refuse whole: markup, values that are no integers, another
# version, a value too many (a long one: OversizedAddress).
HOSTILE_FRAGMENTS = [
    "<img src=x onerror=window.puissanceMarkupRan=1>",
    "v1=<b>x</b>,0,0,0,0,0,0,0,420,180,12,0,25,8,0,3",
    "v1=0,0,0,0,0,0,0,0,4.5,180,12,0,25,8,0,3",
    "v1=0,0,0,0,0,0,0,0,abc,180,12,0,25,8,0,3",
    "v2=" + EXAMPLE_FRAGMENT[3:],
    EXAMPLE_FRAGMENT + ",1",
]


@behaviour()
def HostileAddressOpensAsTheWindowStarts(session):
    """An address whose fragment the page did not write opens the window as it starts, with
    one plain notice below it and no error box, makes no element of the fragment's markup,
    runs none of its script, asks for none of its images, and drops the fragment."""
    refuse_fragments(session, HOSTILE_FRAGMENTS)


@behaviour()
def OversizedAddress(session):
    """An address with a fragment of a hundred thousand characters, a hundred times what the
    page reads, opens as the window starts, with the one notice. (The module's test reads a
    million, SharedAddressTest.RefusesEveryOtherFragment; Chromium driven over DevTools
    takes tens of seconds over an address of a megabyte, a page without script too.)"""
    refuse_fragments(session, ["v1=" + "9" * 100_000])


def refuse_fragments(session, fragments):
    page = session.page
    page_url = page.evaluate("location.href")
    # Every field's text and colour, every gauge's value and the focus, as the window
    # starts (check_first_activation) and after each fragment.
    state = f"""JSON.stringify([[...document.querySelectorAll('#{session.layout.main_name} input')]
        .map(e => [e.id, e.value, getComputedStyle(e).color]),
        [...document.querySelectorAll('canvas')].map(e => [e.id, e.getAttribute('aria-valuenow')]),
        document.activeElement.id, document.activeElement.selectionStart, document.activeElement.selectionEnd])"""
    check_first_activation(session)
    at_start = page.evaluate(state)
    for number, fragment in enumerate(fragments):
        what = f"the fragment {fragment[:40]!r}" + ("…" if len(fragment) > 40 else "")
        page.open("about:blank", ready=False)
        page.open(page_url + "#" + fragment)
        expect(page.evaluate(state), at_start, f"the window after {what}")
        if number == 0:
            check_first_activation(session)
        session.expect_no_box(f"after {what}")
        expect(page.evaluate("document.querySelectorAll('dialog[open]').length"), 0, f"open boxes after {what}")
        notices = page.evaluate("""[...document.querySelectorAll('[role=status], [role=alert]')]
            .filter(e => e.checkVisibility() && e.textContent.trim() !== '').map(e => e.id)""")
        expect(notices, ["AddressNotice"], f"the notices shown after {what}")
        text = page.evaluate(f"{NOTICE}.textContent")
        if any(part in text for part in ("<", "img", "999", "4.5", "v1", "v2")):
            raise TestFailure(f"the notice quotes the fragment: {text!r}")
        expect(page.evaluate("[document.querySelectorAll('body img, body b').length, typeof window.puissanceMarkupRan]"),
               [0, "undefined"], f"elements made from {what}, and whether its script ran")
        expect(page.evaluate("location.hash"), "", f"the fragment left after {what}")
        page.check_faults()
    asked = [url for url in page.requests if url.split("#")[0].rstrip("/").endswith("/x")]
    expect(asked, [], "requests for the markup's image")


# The service worker.

WEB_SOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "web")


def caches(page):
    return page.evaluate("caches.keys()", await_promise=True)


def controlled(session):
    """Waits until the service worker controls the page and has filled its cache; its
    name."""
    page = session.page
    wait_for(lambda: page.evaluate("navigator.serviceWorker.controller !== null"), 20,
             "a service worker to control the page")
    names = caches(page)
    if len(names) != 1:
        raise TestFailure(f"the caches are {names}, expected one")
    return names[0]


def offline(session):
    """The network switched off in the browser, and the site's server stopped (an engine
    that cannot switch its network off finds the server gone: no answer either way)."""
    try:
        session.page.go_offline()
    except Unsupported as reason:
        session.say(f"no network switch ({reason}): the site's server stopped alone")
    session.site.close()


@behaviour(opened="site")
def StartsOfflineOverHttp(session):
    """Served over HTTP the page can be installed (no installability error); once visited
    its service worker has kept exactly the site's own files, and with the network off
    the page opens again and computes the worked example."""
    page = session.page
    try:
        expect(page.installability_errors(), [], "the installability errors")
    except Unsupported as reason:
        session.say(f"no installability check ({reason})")
    name = controlled(session)
    kept = page.evaluate(f"caches.open({json.dumps(name)}).then(c => c.keys()).then(k => k.map(r => r.url).sort())",
                         await_promise=True)
    files = sorted(session.origin + "/" + path for path in os.listdir(session.site.folder) if path != "sw.js")
    expect(kept, sorted(files + [session.origin + "/"]), "the addresses kept")
    offline(session)
    page.open(session.origin + "/")
    type_worked_example(session)
    check_worked_example(session)


@behaviour(opened="site")
def NewBuildReplacesItsCache(session):
    """A new build of the site (one file changed) at the same address: at the next visit
    its service worker keeps the new files under a new cache and deletes the old one, and
    the page opens with no network from the new cache."""
    page = session.page
    first = controlled(session)
    build = tempfile.mkdtemp(prefix="puissance-site-")
    try:
        site = os.path.join(build, "site")
        shutil.copytree(session.site.folder, site)
        with open(os.path.join(site, "style.css"), "a", encoding="utf-8") as style:
            style.write("\n/* another build */\n")
        spec = importlib.util.spec_from_file_location("service_worker", os.path.join(WEB_SOURCES, "service_worker.py"))
        service_worker = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(service_worker)
        second = service_worker.write(site, os.path.join(WEB_SOURCES, "sw.js"))
        if second == first:
            raise TestFailure(f"the new build's cache has the old build's name {first}")
        session.site.folder = site
        page.open(session.origin + "/")
        wait_for(lambda: caches(page) == [second], 20, f"the cache {second} alone, in place of {first}")
        style = page.evaluate(f"caches.open({json.dumps(second)}).then(c => c.match('style.css'))"
                              ".then(r => r.text())", await_promise=True)
        if "another build" not in style:
            raise TestFailure("the new cache holds the old build's style.css")
        offline(session)
        page.open(session.origin + "/")
        type_worked_example(session)
        check_worked_example(session)
    finally:
        shutil.rmtree(build, ignore_errors=True)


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

# Phones and touch screens: the engine's device emulation (a mobile viewport whose width is
# the device's, touch events, a coarse pointer) at each size, and a desktop viewport; an
# engine without touch emulation gives the phones' sizes with a mouse.
PHONES = [(320, 568), (360, 800), (390, 844), (768, 1024)]
DESKTOP = (1280, 800)
FINGER = 44  # CSS pixels each way for a finger's target (WCAG 2.5.5)
POINTER = 24  # for a pointer's target where the controls reflow (WCAG 2.2 2.5.8)
FINGER_TEXT = 16  # the smallest field text no browser zooms in on when it takes the focus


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


if __name__ == "__main__":
    sys.exit(TESTS.main(__doc__, start, add_arguments))
