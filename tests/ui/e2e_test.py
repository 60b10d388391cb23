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

Without a window manager the main window itself must be at 192,107 with 581x505 pixels.
Under openbox the frame must have that outer rectangle, with the (smaller) client area
inside it; the same holds for "A propos" at 192,107 with 360x174 pixels.

Usage: e2e_test.py PATH_TO_PUISSANCE [--wm none|openbox] [--screenshot PATH]

The X server, openbox and the window probes come from tests/xsession.py. Every wait polls a condition under a time
limit, and the whole run is bounded, so that a hang fails the test instead of blocking
it. All processes started here are stopped on the way out.
"""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from xsession import TestFailure, XSession, bound_run, have_tools, unbound_run  # noqa: E402
import worked_example as example  # noqa: E402

MAIN_TITLE = "Estimation de la puissance d'un perso :"
APP_TITLE = "Puissance"  # WM_CLASS of every window, and the error boxes' title
ABOUT_TITLE = "A propos"

# The main window opens with this outer rectangle (frame included when there is one).
MAIN_OUTER = (192, 107, 581, 505)
ABOUT_OUTER = (192, 107, 360, 174)

# The keyboard focus order of the main window; Tab from the last wraps to the first.
TAB_ORDER = [
    "pure Force", "pure End", "pure Dext", "pure Sag", "pure Int",
    "boosted Force", "boosted End", "boosted Dext", "boosted Sag", "boosted Int",
    "spell Terre", "spell Feu", "spell Eau", "spell Air", "spell Lumiere", "spell Necro",
    "rank",
    "power Terre", "power Feu", "power Eau", "power Air", "power Lumiere", "power Necro",
    "Quitter", "Calculer", "A propos",
]

# "Calculer" in the client area of the main window (x, y, width, height).
CALCULER_RECT = (480, 44, 75, 25)

FLOAT_ERROR_TEXT = "Opération en virgule flottante incorrecte."
ABC_ERROR_TEXT = example.not_integer_box("abc")

TOTAL_TIME_LIMIT = 50.0  # seconds for the checks; a hard stop comes 5 s later


class Progress:
    """Numbers and prints the steps, so that a failure names the one it happened in."""

    def __init__(self):
        self.number = 0
        self.name = "start-up"
        self.started = time.monotonic()

    def __call__(self, name):
        self.number += 1
        self.name = name
        print(f"[{time.monotonic() - self.started:5.1f}s] step {self.number}: {name}", flush=True)

    def note(self, text):
        print(f"            {text}", flush=True)

    def where(self):
        return f"step {self.number} ({self.name})"


step = Progress()


class Session(XSession):
    """The shared X session, plus the program under test and the way this test moves
    through its main window (tab order, fields read through the clipboard)."""

    def __init__(self, deadline):
        super().__init__(deadline=deadline)
        self.app = None
        self.main = None  # the main window's X id
        self.focus_index = 0  # where the keyboard focus is in TAB_ORDER

    def start_app(self, program):
        self.app = self.start_program([program])

    def program_log(self):
        return self.log("program.log")

    def wait_window(self, title, timeout=10, exclude=()):
        return super().wait_window(self.app, title=title, timeout=timeout, exclude=exclude)

    def windows_named(self, title):
        return self.windows(self.app, title=title)

    # -------------------------------------------------------------------- input

    def key(self, *keys):
        self.assert_alive(self.app)
        super().key(*keys)

    def type_text(self, text):
        self.assert_alive(self.app)
        super().type_text(text)

    def click_rect(self, window, rect, repeat=1):
        """Clicks the middle of a rectangle given in a window's coordinates."""
        x, y, width, height = rect
        self.assert_alive(self.app)
        self.click(window, x + width // 2, y + height // 2, repeat=repeat)

    def tab_to(self, name):
        """Moves the focus of the main window forward in tab order to the named control."""
        target = TAB_ORDER.index(name)
        count = (target - self.focus_index) % len(TAB_ORDER)
        if count:
            self.key(*(["Tab"] * count))
        self.focus_index = target

    def select_field(self, name):
        """Tabs into a field, which selects its whole text; Ctrl+A if it has the focus already."""
        if TAB_ORDER[self.focus_index] == name:
            self.key("ctrl+a")
        else:
            self.tab_to(name)

    def enter_value(self, name, text):
        """Selects a field's whole text and types over it."""
        self.select_field(name)
        self.type_text(text)

    def copy_selected(self, what):
        """Ctrl+C in the focused control; what it copied."""
        return self.copy(what, lambda: self.key("ctrl+c"))

    def read_field(self, name):
        self.select_field(name)
        return self.copy_selected(f'the text of the "{name}" field')

    def check_field(self, name, expected):
        value = self.read_field(name)
        if value != expected:
            raise TestFailure(f'the "{name}" field reads {value!r}, expected {expected!r}')
        step.note(f'"{name}" = {value!r}')

    # --------------------------------------------------------------- the boxes

    def check_error_box(self, expected_text, close_key):
        """Waits for the error box, checks it and closes it with `close_key`."""
        box = self.wait_window(APP_TITLE, exclude=(self.main,))
        step.note(f"error box: window {box}, title {self.title(box)!r}")
        classes = self.prop(box, "WM_CLASS") or ""
        if APP_TITLE not in classes:
            raise TestFailure(f"the error box's WM_CLASS is {classes}, expected it to name {APP_TITLE}")
        transient = self.transient_for(box)
        if transient != self.main:
            raise TestFailure(f"the error box is not transient for the main window (WM_TRANSIENT_FOR {transient})")
        self.wait_focus(box, "the error box")
        # The message is selectable with the mouse: a triple click on its line (the first
        # line of the box, right of the icon) selects it into the PRIMARY selection.
        width = self.info(box)["width"]
        text = self.copy("the error box's message", selection="primary",
                         action=lambda: self.click_rect(box, (width // 2, 17, 0, 0), repeat=3))
        step.note(f"error box message: {text!r}")
        if text.strip() != expected_text:
            raise TestFailure(f"the error box says {text.strip()!r}, expected {expected_text!r}")
        # The click put the focus on the message; Tab takes it back to the box's only
        # button, OK.
        self.key("Tab")
        self.key(close_key)
        self.wait_for(lambda: not self.viewable(box), 5, f"the error box to close on {close_key}")
        self.assert_alive(self.app)
        if not self.viewable(self.main):
            raise TestFailure("the main window is gone after the error box closed")
        self.wait_focus(self.main, "the main window after the error box")


def check_main_window(session):
    step("the main window appears")
    session.main = session.wait_window(MAIN_TITLE, timeout=15)
    step.note(f"main window id {session.main}")

    step("the main window's WM_CLASS names the application")
    classes = session.prop(session.main, "WM_CLASS")
    if not classes or f'"{APP_TITLE}"' not in classes:
        raise TestFailure(f"WM_CLASS is {classes}, expected it to contain \"{APP_TITLE}\"")
    step.note(f"WM_CLASS = {classes}")

    step("the main window's place and size")
    if session.wm == "none":
        # No frame: the window itself is the outer rectangle.
        session.wait_for(lambda: session.outer_rect(session.main) == MAIN_OUTER, 5,
                 lambda: f"the window at {MAIN_OUTER} (it is at {session.outer_rect(session.main)})")
        step.note(f"window x,y,w,h = {session.outer_rect(session.main)}")
    else:
        # Under a window manager the frame's outer rectangle is the window's outer size: the
        # frame is at the window's origin with the stated outer size, and the client area
        # inside it is smaller by the frame's borders and title bar.
        session.wait_for(lambda: session.outer_rect(session.main) == MAIN_OUTER, 5,
                 lambda: f"the frame at {MAIN_OUTER} (it is at {session.outer_rect(session.main)})")
        client = session.info(session.main)
        frame = session.outer_rect(session.main)
        step.note(f"frame x,y,w,h = {frame}; client at {client['x']},{client['y']} "
                  f"size {client['width']}x{client['height']}")
        if session.frame(session.main) == session.main:
            raise TestFailure("openbox did not frame the main window")
        if not (client["width"] < MAIN_OUTER[2] or client["height"] < MAIN_OUTER[3]):
            raise TestFailure("the client area is not smaller than the outer size")
        if not (frame[0] <= client["x"] and frame[1] < client["y"]
                and client["x"] + client["width"] <= frame[0] + frame[2]
                and client["y"] + client["height"] <= frame[1] + frame[3]):
            raise TestFailure("the client area is not inside the frame")

    step("the keyboard focus is in the main window")
    session.wait_focus(session.main, "the main window")


def check_start_state(session):
    step("the pure Force field has the focus with its text selected")
    # Ctrl+C copies only a selection: getting "0" shows that the whole "0" is selected in
    # the focused field, before any Tab.
    value = session.copy_selected("the selection of the starting focus")
    if value != "0":
        raise TestFailure(f"Ctrl+C at start copied {value!r}, expected the pure Force field's '0'")
    step.note("copied '0' from the focused field")
    # Typing replaces the selection; five Tabs later the boosted Force field must show the
    # copy, which places the starting focus in the pure Force field.
    session.type_text("7")

    step('the boosted fields read "0", boosted Force the "7" typed in pure Force')
    session.check_field("boosted Force", "7")
    for stat in ("End", "Dext", "Sag", "Int"):
        session.check_field(f"boosted {stat}", "0")
    session.check_field("pure Force", "7")

    step("back to the starting values")
    session.enter_value("pure Force", "0")
    session.check_field("boosted Force", "0")


def check_float_error(session):
    step('"Calculer" with every field at zero reports a floating-point error')
    session.tab_to("Calculer")
    session.key("Return")
    session.check_error_box(FLOAT_ERROR_TEXT, "space")

    step('the rank was written ("0") before the error')
    session.check_field("rank", "0")


def check_calculation(session, screenshot):
    step("typing a pure value copies it into its boosted twin")
    session.enter_value("pure Sag", example.SAG)
    session.enter_value("pure Int", example.INT)
    session.check_field("boosted Sag", example.SAG)
    session.check_field("boosted Int", example.INT)
    session.check_field("pure Sag", example.SAG)

    step("typing the spell powers")
    spells = example.SPELLS
    for element in ("Terre", "Feu", "Eau", "Air", "Lumiere", "Necro"):  # in tab order
        session.enter_value(f"spell {element}", spells[element])
    for element in ("Terre", "Air"):
        session.check_field(f"spell {element}", spells[element])

    step("Return in a field does nothing")
    session.select_field("spell Necro")
    session.key("Return")
    session.check_field("spell Necro", spells["Necro"])
    session.check_field("rank", "0")  # the example's rank had Return pressed "Calculer"

    step('"Calculer" by the keyboard')
    session.tab_to("Calculer")
    session.key("Return")

    step("the rank and the elemental powers")
    session.check_field("rank", example.RANK)
    for element in example.ELEMENTS:
        session.check_field(f"power {element}", example.POWERS[element])
    boxes = [w for w in session.windows_named(APP_TITLE) if w != session.main]
    if boxes:
        raise TestFailure(f"an unexpected message box is open: windows {boxes}")

    if screenshot:
        step("screenshot of the main window with the results")
        size = session.grab(session.main, screenshot)
        client = session.info(session.main)
        if size != (client["width"], client["height"]):
            raise TestFailure(f"the screenshot is {size}, expected the window's "
                              f"{client['width']}x{client['height']}")
        step.note(f"saved {screenshot} ({size[0]}x{size[1]})")


def check_integer_error(session):
    step('"abc" in the Feu spell field, "Calculer" clicked with the mouse')
    session.enter_value("spell Feu", "abc")
    session.check_field("spell Feu", "abc")
    session.click_rect(session.main, CALCULER_RECT)
    session.focus_index = TAB_ORDER.index("Calculer")  # a click gives the button the focus

    step("the error box names the bad value and closes on Return")
    session.check_error_box(ABC_ERROR_TEXT, "Return")

    step("the program still works after the error")
    session.check_field("rank", example.RANK)
    session.enter_value("spell Feu", example.SPELLS["Feu"])
    session.tab_to("Calculer")
    session.key("Return")
    session.check_field("power Feu", example.POWERS["Feu"])


def open_about(session, key="Return"):
    session.tab_to("A propos")
    session.key(key)
    about = session.wait_window(ABOUT_TITLE)
    session.wait_focus(about, 'the "A propos" window')
    return about


def check_about(session):
    step('"A propos" opens its window')
    about = open_about(session)
    rect = session.outer_rect(about)
    step.note(f'"A propos" window {about}, outer x,y,w,h = {rect}')
    session.wait_for(lambda: session.outer_rect(about) == ABOUT_OUTER, 5,
             lambda: f'the "A propos" window at {ABOUT_OUTER} (it is at {session.outer_rect(about)})')
    state = session.prop(about, "_NET_WM_STATE") or ""
    if "_NET_WM_STATE_MODAL" not in state:
        raise TestFailure(f'the "A propos" window is not modal (_NET_WM_STATE {state!r})')
    transient = session.prop(about, "WM_TRANSIENT_FOR")
    step.note(f"_NET_WM_STATE = {state}; WM_TRANSIENT_FOR = {transient}")

    step("Escape does not close it; its text is read-only but selectable")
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
    step.note(f"text starts {text.splitlines()[0]!r}; still open after Escape")

    step('Tab to "Ok" and Return close it')
    session.key("Tab")
    session.key("Return")
    session.wait_for(lambda: not session.viewable(about), 5, 'the "A propos" window to close')
    check_back_in_main_window(session, 'after "A propos" closed')

    if session.wm == "openbox":
        step('Space on "A propos" opens it again; Alt+F4 closes it and leaves the main window')
        about = open_about(session, "space")
        session.key("alt+F4")
        session.wait_for(lambda: not session.viewable(about), 5, 'the "A propos" window to close on Alt+F4')
        check_back_in_main_window(session, 'after Alt+F4 on "A propos"')

        step('the close box closes "A propos"')
        about = open_about(session)
        # openbox's stock theme ends the title bar (20 pixels high) with the close button,
        # about 12 pixels from the frame's right edge.
        frame = session.frame(about)
        width = session.info(frame)["width"]
        session.click(frame, width - 12, 10)
        session.wait_for(lambda: not session.viewable(about), 5, 'the "A propos" window to close by its close box')
        check_back_in_main_window(session, 'after closing "A propos" by its close box')

    step("the main window takes the keyboard again")
    session.check_field("rank", "3")


def check_back_in_main_window(session, when):
    """The program is alive and its main window is shown and has the keyboard again."""
    session.assert_alive(session.app)
    if not session.viewable(session.main):
        raise TestFailure(f"the main window is gone {when}")
    session.wait_focus(session.main, 'the main window after "A propos"')


def check_quit(session):
    if session.wm == "none":
        step('"Quitter" ends the program with exit code 0')
        session.tab_to("Quitter")
        session.key("Return")
    else:
        step("Alt+F4 on the main window ends the program with exit code 0")
        session.key("alt+F4")
    session.wait_exit_zero(session.app)
    step.note("exit code 0")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("program", help="path to the Puissance binary")
    parser.add_argument("--wm", choices=("none", "openbox"), default="none")
    parser.add_argument("--screenshot", help="where to save a picture of the main window with results")
    options = parser.parse_args()

    program = os.path.abspath(options.program)
    screenshot = os.path.abspath(options.screenshot) if options.screenshot else None
    if not os.access(program, os.X_OK):
        print(f"FAIL: {program} is not an executable file", flush=True)
        return 1
    if not have_tools(*(["openbox"] if options.wm == "openbox" else [])):
        return 1
    session = Session(deadline=bound_run(TOTAL_TIME_LIMIT))

    def checks():
        step(f"start Xvfb (window manager: {options.wm})")
        display = session.start()
        step.note(f"display {display}")
        if options.wm == "openbox":
            step("start openbox")
            session.start_openbox()

        step("start the program")
        session.start_app(program)
        step.note(f"pid {session.app.pid}")

        check_main_window(session)
        check_start_state(session)
        check_float_error(session)
        check_calculation(session, screenshot)
        check_integer_error(session)
        check_about(session)
        check_quit(session)

    return run_to_verdict(session, options.wm, checks)


def run_to_verdict(session, wm, checks):
    """Runs checks() and prints PASS, or FAIL with the step and the program's output;
    stops everything the session started on the way out. Returns the exit status."""
    status = 1
    try:
        checks()
        print(f"PASS ({wm}, {time.monotonic() - step.started:.1f} s)", flush=True)
        status = 0
    except TestFailure as error:
        print(f"FAIL in {step.where()}: {error}", flush=True)
    except Exception as error:  # an unexpected error in the test itself
        print(f"FAIL in {step.where()}: {type(error).__name__}: {error}", flush=True)
    finally:
        unbound_run()
        if status != 0:
            log = session.program_log()
            if log:
                print("program output:\n" + log, flush=True)
        session.stop()
    return status


if __name__ == "__main__":
    sys.exit(main())
