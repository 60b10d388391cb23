"""The program's windows as the scripts on a real display meet them, as ui/Unit1.cpp and
ui/Unit2.cpp lay them out at 96 dpi: titles, class, places and sizes, where the controls
end, the main window's tab order and the places of the controls the scripts click.

Rectangles are (x, y, width, height) in pixels: a window's on the screen, frame and title
bar included where there is one; a control's in the main window's client area.
"""

MAIN_TITLE = "Estimation de la puissance d'un perso :"
APP_TITLE = "Puissance"  # the class of every window, and the error boxes' title
ABOUT_TITLE = "A propos"
# The application id on Wayland and the desktop entry's name.
APP_ID = "org.example.puissance"

MAIN_OUTER = (192, 107, 581, 505)
ABOUT_OUTER = (192, 107, 360, 174)
# Where the controls end in the main window's client area: a smaller client area scrolls.
EXTENT = (557, 465)

# The keyboard focus order of the main window; Tab from the last wraps to the first.
TAB_ORDER = [
    "pure Force", "pure End", "pure Dext", "pure Sag", "pure Int",
    "boosted Force", "boosted End", "boosted Dext", "boosted Sag", "boosted Int",
    "spell Terre", "spell Feu", "spell Eau", "spell Air", "spell Lumiere", "spell Necro",
    "rank",
    "power Terre", "power Feu", "power Eau", "power Air", "power Lumiere", "power Necro",
    "Quitter", "Calculer", "A propos",
]

QUITTER_RECT = (482, 116, 75, 25)
CALCULER_RECT = (480, 44, 75, 25)
A_PROPOS_RECT = (482, 80, 75, 25)
PURE_FORCE_RECT = (88, 69, 41, 21)  # the field with the focus at start (caret, selection)
