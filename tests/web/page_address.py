"""The page's shared address, in each engine: the character carried in the address's
fragment (copied, shared on a touch screen, opened again) and the addresses the page
must refuse whole (page_test.py runs them).
"""

import json

from page_session import (Session, behaviour, check_first_activation, check_worked_example, clear_clipboard,
                          expect, type_worked_example)
from testing import TestFailure, Unsupported, wait_for
import worked_example as example

# The address's fragment.

COPY_ADDRESS = "Copier l'adresse de ce personnage"

# The worked example's fragment: "v1=", then the five pure statistics, the five boosted
# ones and the six spell powers, as typed (the pure ones left at 0).
EXAMPLE_FRAGMENT = "v1=" + ",".join(
    ["0"] * 5 + ["0", "0", "0", example.SAG, example.INT] + [example.SPELLS[e] for e in example.ELEMENTS])

NOTICE = "document.getElementById('AddressNotice')"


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
