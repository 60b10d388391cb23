"""The program's windows as the scripts on a real display meet them, at 96 dpi: titles,
class, places and sizes, where the controls end, the main window's tab order and the
places of the controls the scripts click. Every figure is read from the rows the
build writes (controls.json, whose path PUISSANCE_CONTROLS_JSON gives: CTest sets it
to the build's own), the application id from PUISSANCE_APP_ID, which CTest sets from
the top CMakeLists.txt; nothing of the window's table is copied here.

Rectangles are (x, y, width, height) in pixels: a window's on the screen, frame and title
bar included where there is one; a control's in the main window's client area.

The rows are read at the first use of a figure, not at import: a script that imports
this module as a module (`import window_facts as facts`, then `facts.MAIN_TITLE`) can
list its tests (--list, at configure time, before the build writes controls.json);
`from window_facts import MAIN_TITLE` reads them at once.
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


def outer_rect(layout, window):
    """A window's outer rectangle on the screen: the about window's place in the rows is
    relative to the main window's."""
    screen = layout.screen_place
    return (screen["left"] + window["left"], screen["top"] + window["top"], window["width"], window["height"])


def tab_order(layout):
    """The main window's tab order in the scripts' names of its controls: "pure Force",
    "boosted Force", "spell Terre", "rank", "power Terre", or a button's caption
    ("Quitter")."""
    names = {}
    for statistic in example.STATISTICS:
        pure, boosted = layout.statistic(statistic)
        names[pure["name"]], names[boosted["name"]] = f"pure {statistic}", f"boosted {statistic}"
    for element, row in layout.spells().items():
        names[row["name"]] = f"spell {element}"
    names[layout.rank()["name"]] = "rank"
    for element, row in layout.powers().items():
        names[row["name"]] = f"power {element}"
    for row in layout.of_kind("Button"):
        names[row["name"]] = row["text"]
    unnamed = [name for name in layout.tab_order() if name not in names]
    if unnamed:
        raise TestFailure(f"controls in the tab order that the scripts have no name for: {unnamed}")
    return [names[name] for name in layout.tab_order()]


def read_facts():
    """Every figure, read from the rows, by name."""
    layout = Layout(environment("PUISSANCE_CONTROLS_JSON", "the build's controls.json"))
    return {
        "LAYOUT": layout,
        "MAIN_TITLE": layout.main["caption"],
        "APP_TITLE": layout.title,  # the class of every window, and the error boxes' title
        "ABOUT_TITLE": layout.about["caption"],
        "MAIN_OUTER": outer_rect(layout, layout.main),
        "ABOUT_OUTER": outer_rect(layout, layout.about),
        # Where the controls end in the main window's client area: a smaller client area scrolls.
        "EXTENT": (layout.main["extentRight"], layout.main["extentBottom"]),
        # The keyboard focus order of the main window; Tab from the last wraps to the first.
        "TAB_ORDER": tab_order(layout),
        "QUITTER_RECT": layout.client_rect(layout.button("Quitter")),
        "CALCULER_RECT": layout.client_rect(layout.button("Calculer")),
        "A_PROPOS_RECT": layout.client_rect(layout.button("A propos")),
        # The field with the focus at start (caret, selection).
        "PURE_FORCE_RECT": layout.client_rect(layout.statistic("Force")[0]),
    }


FACTS = {}


def __getattr__(name):
    """A figure, read with all the others at the first use of one (PEP 562)."""
    if not name.isupper() or name == "FACTS":
        raise AttributeError(name)
    if not FACTS:
        FACTS.update(read_facts())
    if name not in FACTS:
        raise AttributeError(f"module 'window_facts' has no figure {name}")
    return FACTS[name]


def app_id():
    """The application id on Wayland and the desktop entry's name: asked for by the
    scripts that need it, so that the others run without it."""
    return environment("PUISSANCE_APP_ID", "the application id")
