#!/usr/bin/env python3
"""End-to-end test of the Puissance calculator on a real (virtual) X server.

The test starts Xvfb, optionally the openbox window manager, then the program itself,
and drives it only with real input events (XTEST key presses and mouse clicks sent by
xdotool), the way a user would:

  * the main window appears with its title, its WM_CLASS and its place and size;
  * the focus starts in the pure Force field with "0" selected, and the boosted fields
    read "0";
  * "Calculer" with every field at zero writes rank "0" and reports a floating-point
    error in a message box titled "Puissance", which Space on its OK button closes;
  * typing a pure value copies it into its boosted twin; Return in a field does nothing;
  * a complete calculation gives the expected rank and the six elemental powers;
  * a spell field holding "abc" makes "Calculer" (clicked with the mouse) report a
    non-integer value in a box that Return closes;
  * "A propos" opens a modal window that Escape does not close and "Ok" does (under
    openbox, Alt+F4 and the close box too);
  * "Quitter" (no window manager) or Alt+F4 (openbox) ends the program with code 0.

Field texts are read back through the clipboard: Tab into a field selects its whole
text, Ctrl+C copies it and xclip reads the CLIPBOARD selection. A message box's text is
selected by a triple click and read from the PRIMARY selection.

Without a window manager the main window itself must have the place and outer size of
its row (MAIN_OUTER). Under openbox the frame must have that outer rectangle, with the
(smaller) client area inside it; the same holds for "A propos" (ABOUT_OUTER).

Usage: e2e_test.py PATH_TO_PUISSANCE [--wm none|openbox] [--screenshot PATH]

The session, the X server, openbox and the window probes come from program_session.py
and tests/support/python/xsession.py, the failure type from tests/support/python/testing.py, the window's figures
from tests/support/python/window_facts.py. Every wait polls a condition under a time limit, and the
whole run is bounded, so that a hang fails the test instead of blocking it. All
processes started here are stopped on the way out.
"""

import os
import sys

from testing import TestFailure
from window_facts import (ABOUT_OUTER, APP_TITLE, CALCULER_RECT, MAIN_OUTER, MAIN_TITLE,
                          TAB_ORDER)
import worked_example as example
from program_session import run_script

TOTAL_TIME_LIMIT = 50.0  # seconds for the checks


def check_main_window(session):
    session.step("the main window appears")
    session.main = session.wait_program_window(MAIN_TITLE, timeout=15)
    session.step.note(f"main window id {session.main}")

    session.step("the main window's WM_CLASS names the application")
    classes = session.prop(session.main, "WM_CLASS")
    if not classes or f'"{APP_TITLE}"' not in classes:
        raise TestFailure(f"WM_CLASS is {classes}, expected it to contain \"{APP_TITLE}\"")
    session.step.note(f"WM_CLASS = {classes}")

    session.step("the main window's place and size")
    if session.wm == "none":
        # No frame: the window itself is the outer rectangle.
        session.wait_for(lambda: session.outer_rect(session.main) == MAIN_OUTER, 5,
                 lambda: f"the window at {MAIN_OUTER} (it is at {session.outer_rect(session.main)})")
        session.step.note(f"window x,y,w,h = {session.outer_rect(session.main)}")
    else:
        # Under a window manager the frame's outer rectangle is the window's outer size: the
        # frame is at the window's origin with the stated outer size, and the client area
        # inside it is smaller by the frame's borders and title bar.
        session.wait_for(lambda: session.outer_rect(session.main) == MAIN_OUTER, 5,
                 lambda: f"the frame at {MAIN_OUTER} (it is at {session.outer_rect(session.main)})")
        client = session.info(session.main)
        frame = session.outer_rect(session.main)
        session.step.note(f"frame x,y,w,h = {frame}; client at {client['x']},{client['y']} "
                  f"size {client['width']}x{client['height']}")
        if session.frame(session.main) == session.main:
            raise TestFailure("openbox did not frame the main window")
        if not (client["width"] < MAIN_OUTER[2] or client["height"] < MAIN_OUTER[3]):
            raise TestFailure("the client area is not smaller than the outer size")
        if not (frame[0] <= client["x"] and frame[1] < client["y"]
                and client["x"] + client["width"] <= frame[0] + frame[2]
                and client["y"] + client["height"] <= frame[1] + frame[3]):
            raise TestFailure("the client area is not inside the frame")

    session.step("the keyboard focus is in the main window")
    session.wait_focus(session.main, "the main window")


def check_start_state(session):
    session.step("the pure Force field has the focus with its text selected")
    # Ctrl+C copies only a selection: getting "0" shows that the whole "0" is selected in
    # the focused field, before any Tab.
    value = session.copy_selected("the selection of the starting focus")
    if value != "0":
        raise TestFailure(f"Ctrl+C at start copied {value!r}, expected the pure Force field's '0'")
    session.step.note("copied '0' from the focused field")
    # Typing replaces the selection; five Tabs later the boosted Force field must show the
    # copy, which places the starting focus in the pure Force field.
    session.type_text("7")

    session.step('the boosted fields read "0", boosted Force the "7" typed in pure Force')
    session.check_field("boosted Force", "7")
    for stat in ("End", "Dext", "Sag", "Int"):
        session.check_field(f"boosted {stat}", "0")
    session.check_field("pure Force", "7")

    session.step("back to the starting values")
    session.enter_value("pure Force", "0")
    session.check_field("boosted Force", "0")


def check_float_error(session):
    session.step('"Calculer" with every field at zero reports a floating-point error')
    session.tab_to("Calculer")
    session.key("Return")
    session.check_error_box(example.FLOAT_ERROR_BOX, "space")

    session.step('the rank was written ("0") before the error')
    session.check_field("rank", "0")


def check_calculation(session, screenshot):
    session.step("typing a pure value copies it into its boosted twin")
    session.enter_value("pure Sag", example.SAG)
    session.enter_value("pure Int", example.INT)
    session.check_field("boosted Sag", example.SAG)
    session.check_field("boosted Int", example.INT)
    session.check_field("pure Sag", example.SAG)

    session.step("typing the spell powers")
    spells = example.SPELLS
    for element in ("Terre", "Feu", "Eau", "Air", "Lumiere", "Necro"):  # in tab order
        session.enter_value(f"spell {element}", spells[element])
    for element in ("Terre", "Air"):
        session.check_field(f"spell {element}", spells[element])

    session.step("Return in a field does nothing")
    session.select_field("spell Necro")
    session.key("Return")
    session.check_field("spell Necro", spells["Necro"])
    session.check_field("rank", "0")  # the example's rank had Return pressed "Calculer"

    session.step('"Calculer" by the keyboard')
    session.tab_to("Calculer")
    session.key("Return")

    session.step("the rank and the elemental powers")
    session.check_field("rank", example.RANK)
    for element in example.ELEMENTS:
        session.check_field(f"power {element}", example.POWERS[element])
    boxes = [w for w in session.windows_named(APP_TITLE) if w != session.main]
    if boxes:
        raise TestFailure(f"an unexpected message box is open: windows {boxes}")

    if screenshot:
        session.step("screenshot of the main window with the results")
        size = session.grab(session.main, screenshot)
        client = session.info(session.main)
        if size != (client["width"], client["height"]):
            raise TestFailure(f"the screenshot is {size}, expected the window's "
                              f"{client['width']}x{client['height']}")
        session.step.note(f"saved {screenshot} ({size[0]}x{size[1]})")


def check_integer_error(session):
    session.step('"abc" in the Feu spell field, "Calculer" clicked with the mouse')
    session.enter_value("spell Feu", "abc")
    session.check_field("spell Feu", "abc")
    session.click_rect(session.main, CALCULER_RECT)
    session.focus_index = TAB_ORDER.index("Calculer")  # a click gives the button the focus

    session.step("the error box names the bad value and closes on Return")
    session.check_error_box(example.not_integer_box("abc"), "Return")

    session.step("the program still works after the error")
    session.check_field("rank", example.RANK)
    session.enter_value("spell Feu", example.SPELLS["Feu"])
    session.tab_to("Calculer")
    session.key("Return")
    session.check_field("power Feu", example.POWERS["Feu"])


def check_about(session):
    session.step('"A propos" opens its window')
    about = session.open_about()
    rect = session.outer_rect(about)
    session.step.note(f'"A propos" window {about}, outer x,y,w,h = {rect}')
    session.wait_for(lambda: session.outer_rect(about) == ABOUT_OUTER, 5,
             lambda: f'the "A propos" window at {ABOUT_OUTER} (it is at {session.outer_rect(about)})')
    state = session.prop(about, "_NET_WM_STATE") or ""
    if "_NET_WM_STATE_MODAL" not in state:
        raise TestFailure(f'the "A propos" window is not modal (_NET_WM_STATE {state!r})')
    transient = session.prop(about, "WM_TRANSIENT_FOR")
    session.step.note(f"_NET_WM_STATE = {state}; WM_TRANSIENT_FOR = {transient}")

    session.step("Escape does not close it; its text is read-only but selectable")
    session.key("Escape")
    # Ctrl+A and Ctrl+C reach the text only after Escape has been handled: once the
    # clipboard holds the text, the window would be gone if Escape had closed it.
    session.key("ctrl+a")
    text = session.copy_selected('the "A propos" text')
    if not text.startswith("Logiciel creer par : "):
        raise TestFailure(f'the "A propos" text is {text!r}')
    if not session.viewable(about):
        raise TestFailure('Escape closed the "A propos" window')
    session.type_text("x")  # read-only: typing changes nothing
    if session.copy_selected('the "A propos" text again') != text:
        raise TestFailure('typing changed the read-only "A propos" text')
    session.step.note(f"text starts {text.splitlines()[0]!r}; still open after Escape")

    session.step('Tab to "Ok" and Return close it')
    session.key("Tab")
    session.key("Return")
    session.wait_for(lambda: not session.viewable(about), 5, 'the "A propos" window to close')
    check_back_in_main_window(session, 'after "A propos" closed')

    if session.wm == "openbox":
        session.step('Space on "A propos" opens it again; Alt+F4 closes it and leaves the main window')
        about = session.open_about("space")
        session.key("alt+F4")
        session.wait_for(lambda: not session.viewable(about), 5, 'the "A propos" window to close on Alt+F4')
        check_back_in_main_window(session, 'after Alt+F4 on "A propos"')

        session.step('the close box closes "A propos"')
        about = session.open_about()
        # openbox's stock theme ends the title bar (20 pixels high) with the close button,
        # about 12 pixels from the frame's right edge.
        frame = session.frame(about)
        width = session.info(frame)["width"]
        session.click(frame, width - 12, 10)
        session.wait_for(lambda: not session.viewable(about), 5, 'the "A propos" window to close by its close box')
        check_back_in_main_window(session, 'after closing "A propos" by its close box')

    session.step("the main window takes the keyboard again")
    session.check_field("rank", "3")


def check_back_in_main_window(session, when):
    """The program is alive and its main window is shown and has the keyboard again."""
    session.assert_alive(session.app)
    if not session.viewable(session.main):
        raise TestFailure(f"the main window is gone {when}")
    session.wait_focus(session.main, 'the main window after "A propos"')


def check_quit(session):
    if session.wm == "none":
        session.step('"Quitter" ends the program with exit code 0')
        session.tab_to("Quitter")
        session.key("Return")
    else:
        session.step("Alt+F4 on the main window ends the program with exit code 0")
        session.key("alt+F4")
    session.wait_exit_zero(session.app)
    session.step.note("exit code 0")


def checks(session, program, options):
    session.step("start the program")
    session.step.note(f"pid {session.start_app(program).pid}")
    check_main_window(session)
    check_start_state(session)
    check_float_error(session)
    check_calculation(session, options.screenshot and os.path.abspath(options.screenshot))
    check_integer_error(session)
    check_about(session)
    check_quit(session)


def screenshot_option(parser):
    parser.add_argument("--screenshot", help="where to save a picture of the main window with results")


if __name__ == "__main__":
    sys.exit(run_script(__doc__.split("\n\n")[0], TOTAL_TIME_LIMIT, checks, add_options=screenshot_option))
