"""The program's windows as the scripts on a real display meet them, at 96 dpi: titles,
class, places and sizes, where the controls end, the main window's tab order and the
places of the controls the scripts click. Every figure is read from the rows the
build writes (controls.json, whose path PUISSANCE_CONTROLS_JSON gives: CTest sets it
to the build's own), the application id from PUISSANCE_APP_ID, which CTest sets from
the top CMakeLists.txt; nothing of the window's table is copied here.

Rectangles are (x, y, width, height) in pixels: a window's on the screen, frame and title
bar included where there is one; a control's in the main window's client area.
"""

import os

import worked_example as example
from layout import Layout
from testing import TestFailure


def environment(name, what):
    value = os.environ.get(name)
    if not value:
        raise TestFailure(f"{name} is not set: it names {what} (CTest sets it)")
    return value


LAYOUT = Layout(environment("PUISSANCE_CONTROLS_JSON", "the build's controls.json"))

MAIN_TITLE = LAYOUT.main["caption"]
APP_TITLE = LAYOUT.title  # the class of every window, and the error boxes' title
ABOUT_TITLE = LAYOUT.about["caption"]


def outer_rect(window):
    """A window's outer rectangle on the screen: the about window's place in the rows is
    relative to the main window's."""
    screen = LAYOUT.screen_place
    return (screen["left"] + window["left"], screen["top"] + window["top"], window["width"], window["height"])


MAIN_OUTER = outer_rect(LAYOUT.main)
ABOUT_OUTER = outer_rect(LAYOUT.about)
# Where the controls end in the main window's client area: a smaller client area scrolls.
EXTENT = (LAYOUT.main["extentRight"], LAYOUT.main["extentBottom"])


def tab_order():
    """The main window's tab order in the scripts' names of its controls: "pure Force",
    "boosted Force", "spell Terre", "rank", "power Terre", or a button's caption
    ("Quitter")."""
    names = {}
    for statistic in example.STATISTICS:
        pure, boosted = LAYOUT.statistic(statistic)
        names[pure["name"]], names[boosted["name"]] = f"pure {statistic}", f"boosted {statistic}"
    for element, row in LAYOUT.spells().items():
        names[row["name"]] = f"spell {element}"
    names[LAYOUT.rank()["name"]] = "rank"
    for element, row in LAYOUT.powers().items():
        names[row["name"]] = f"power {element}"
    for row in LAYOUT.of_kind("Button"):
        names[row["name"]] = row["text"]
    unnamed = [name for name in LAYOUT.tab_order() if name not in names]
    if unnamed:
        raise TestFailure(f"controls in the tab order that the scripts have no name for: {unnamed}")
    return [names[name] for name in LAYOUT.tab_order()]


# The keyboard focus order of the main window; Tab from the last wraps to the first.
TAB_ORDER = tab_order()

QUITTER_RECT = LAYOUT.client_rect(LAYOUT.button("Quitter"))
CALCULER_RECT = LAYOUT.client_rect(LAYOUT.button("Calculer"))
A_PROPOS_RECT = LAYOUT.client_rect(LAYOUT.button("A propos"))
# The field with the focus at start (caret, selection).
PURE_FORCE_RECT = LAYOUT.client_rect(LAYOUT.statistic("Force")[0])


def app_id():
    """The application id on Wayland and the desktop entry's name: asked for by the
    scripts that need it, so that the others run without it."""
    return environment("PUISSANCE_APP_ID", "the application id")
