#!/usr/bin/env python3
"""End-to-end test of the Windows program (Puissance.exe) under wine on a virtual X server.

Xvfb, then (--wm) no window manager, openbox, or wine's virtual desktop (every window of
the prefix in one desktop window that wine frames itself), then the program through
scripts/wine-run.sh in a wine prefix of the run's own. It is driven only by real X input
(xdotool key presses, typing and mouse clicks) and read from inside wine by WinProbe.exe
(texts by WM_GETTEXT, the focus, an edit field's selection, places):

  * the main window appears with its caption and its outer size (and place, but under
    openbox, which places it itself);
  * the focus starts in the pure Force field with its "0" selected;
  * a text pasted from the X clipboard (xclip) with Ctrl+V into pure End is copied into
    boosted End;
  * the worked example typed field by field in tab order, "Calculer" clicked: the rank
    and the six powers;
  * a letter typed into pure Dext: two error boxes one after the other, each with the
    message for that text, closed by Return, and the focus back in pure Dext;
  * "A propos" opens a window owned by the main window, which is disabled while it is
    shown; Escape does not close it, Tab then Return on "Ok" do, and the main window
    has the focus again;
  * "Quitter" ends the program with exit code 0.

Screenshots of the main window with the results, of each box and of the about window
are saved in the --screenshots folder (each grabbed by its own X window, xwd -id; in the
virtual desktop the main window with its frame is cut out of the desktop).

Each window manager is a test of its own (NoWindowManager, VirtualDesktop, Openbox;
--list names them), registered in CTest as Windows.EndToEnd.<test>; the pictures go to
DIR/<test>.

Usage: e2e_test.py --program Puissance.exe --probe WinProbe.exe [--screenshots DIR] [TEST...]
"""

import argparse
import functools
import os
import subprocess
import sys
import time

from testing import Progress, TestFailure, TestRunner, Unsupported
from wine_session import WineSession, wait_exit
import window_facts as facts
import worked_example as example

TIME_LIMIT = 230.0
TESTS = TestRunner(TIME_LIMIT)
BOX_TEXT_ID = 65535  # a message box's text: its static control


@functools.cache
def control_rects():
    """The scripts' names of the main window's controls in tab order ("pure Force",
    "spell Terre", "rank", "Calculer"...) with their places in the client area."""
    rows = {}
    for statistic in example.STATISTICS:
        pure, boosted = facts.LAYOUT.statistic(statistic)
        rows[f"pure {statistic}"], rows[f"boosted {statistic}"] = pure, boosted
    for element, row in facts.LAYOUT.spells().items():
        rows[f"spell {element}"] = row
    rows["rank"] = facts.LAYOUT.rank()
    for element, row in facts.LAYOUT.powers().items():
        rows[f"power {element}"] = row
    for row in facts.LAYOUT.of_kind("Button"):
        rows[row["text"]] = row
    return {name: facts.LAYOUT.client_rect(row) for name, row in rows.items()}


class Run:
    """The program in one session, and the way the scenario reads and drives it."""

    def __init__(self, session, options):
        self.session = session
        self.options = options
        self.step = Progress()
        self.app = None
        self.origin = (0, 0)  # wine's screen on the X screen

    # --------------------------------------------------------------- reading

    def state(self, condition=lambda state: True, what=None, timeout=15):
        return self.session.wait_probe(facts.MAIN_TITLE, condition, timeout=timeout, what=what)

    def control(self, state, name):
        kind = "Button" if name in ("Quitter", "Calculer", "A propos") else "Edit"
        return state.control(control_rects()[name], kind)

    def text(self, state, name):
        return self.control(state, name)["text"]

    def focus_name(self, state):
        for name in facts.TAB_ORDER:
            if self.control(state, name)["hwnd"] == state.focus:
                return name
        return None

    def check_fields(self, expected, what):
        """Waits until every field named has its text; fails naming the first that differs."""
        def differing(state):
            return [(name, self.text(state, name), text) for name, text in expected.items()
                    if self.text(state, name) != text]

        def settled(state):
            return not differing(state)

        try:
            return self.state(settled, what, timeout=10)
        except TestFailure:
            state = self.state()
            raise TestFailure(f"{what}: " + "; ".join(f"{name} reads {seen!r}, expected {want!r}"
                                                      for name, seen, want in differing(state))) from None

    # ----------------------------------------------------------------- input

    def key(self, *keys):
        if self.app.poll() is not None:
            raise TestFailure(f"the program ended with exit code {self.app.returncode}")
        self.session.key(*keys)

    def type_text(self, text):
        self.session.type_text(text)

    def click(self, state, name):
        self.session.click_at(*self.session.centre(state.main, self.control(state, name)), origin=self.origin)

    def tab_to(self, name):
        """Tab from the focused control to `name`; when it is a field, its whole text is
        selected then."""
        state = self.state()
        current = self.focus_name(state)
        if current is None:
            raise TestFailure(f"the focus (window {state.focus}) is on no control of the tab order")
        count = (facts.TAB_ORDER.index(name) - facts.TAB_ORDER.index(current)) % len(facts.TAB_ORDER)
        if count:
            self.key(*(["Tab"] * count))
        target = self.control(state, name)["hwnd"]
        return self.state(lambda s: s.focus == target, f"the focus on {name} after {count} Tab")

    def enter_value(self, name, value):
        """Tab into a field (which selects its text) and type over it."""
        state = self.tab_to(name)
        text = self.text(state, name)
        if state.selection != (0, len(text)):
            raise TestFailure(f"Tab into {name} selected {state.selection} of {text!r}, not the whole text")
        self.type_text(value)

    # ------------------------------------------------------------ screenshots

    def shot(self, name, window):
        if not self.options.screenshots:
            return None
        os.makedirs(self.options.screenshots, exist_ok=True)
        path = os.path.join(self.options.screenshots, name + ".png")
        size = self.session.grab(window, path)
        self.step.note(f"screenshot {path} ({size[0]}x{size[1]})")
        return path

    def shot_main(self, state, name):
        if self.options.wm == "desktop" and self.options.screenshots:
            # The desktop holds the frame that wine draws: cut the window out of it.
            desktop = os.path.join(self.options.screenshots, name + "-desktop.png")
            self.shot(name + "-desktop", self.desktop)
            x, y, width, height = state.main["outer"]
            path = os.path.join(self.options.screenshots, name + ".png")
            self.session.run("convert", desktop, "-crop", f"{width}x{height}+{x}+{y}", "+repage", path)
            self.step.note(f"screenshot {path} (cut out of the desktop)")
        else:
            self.shot(name, self.session.x_window(facts.MAIN_TITLE))

    # -------------------------------------------------------------- scenario

    def start(self):
        session = self.session
        self.step(f"start Xvfb (window manager: {self.options.wm})")
        self.step.note(f"display {session.start()}; wine prefix {session.prefix}")
        if self.options.wm == "openbox":
            session.start_openbox()
        if self.options.wm == "desktop":
            # Every window of this prefix in one virtual desktop the size of the screen.
            for key, name, value in ((r"HKCU\Software\Wine\Explorer", "Desktop", "Default"),
                                     (r"HKCU\Software\Wine\Explorer\Desktops", "Default", "1024x768")):
                session.reg_add(key, name, value)
            session.restart_wine_server()  # the desktop is made as the server starts
        self.step("the wine server of the run")
        session.wine_server_start()

    def main_window(self):
        self.step("start the program; its main window appears")
        self.app = self.session.start_wine([self.options.program])
        state = self.state(lambda s: s.main["visible"], "the main window", timeout=30)
        if self.options.wm == "desktop":
            self.desktop = self.session.x_window("Default - Wine desktop")
            info = self.session.info(self.desktop)
            self.origin = (info["x"], info["y"])
            self.step.note(f"virtual desktop X window {self.desktop} at {self.origin}")
        outer = tuple(state.main["outer"])
        self.step.note(f"main window: outer {outer}, client {state.main['client']}, dpi {state.main['dpi']}")
        self.step("the main window's outer size (and place without a window manager)")
        if self.options.wm == "openbox":
            if outer[2:] != facts.MAIN_OUTER[2:]:
                raise TestFailure(f"the outer size is {outer[2:]}, expected {facts.MAIN_OUTER[2:]}")
        elif outer != facts.MAIN_OUTER:
            raise TestFailure(f"the main window is at {outer}, expected {facts.MAIN_OUTER}")
        if self.options.wm == "none":
            # No frame: the X window is the client area.
            info = self.session.info(self.session.x_window(facts.MAIN_TITLE))
            client = state.main["client"]
            if (info["x"], info["y"], info["width"], info["height"]) != tuple(client):
                raise TestFailure(f"the X window is at {info}, expected the client area {client}")
        return state

    def start_focus(self):
        self.step('the focus starts in pure Force with its "0" selected')
        state = self.state(lambda s: self.focus_name(s) == "pure Force", "the focus on pure Force")
        if state.selection != (0, 1) or self.text(state, "pure Force") != "0":
            raise TestFailure(f"pure Force reads {self.text(state, 'pure Force')!r} with {state.selection} "
                              "selected, expected '0' all selected")

    def clipboard(self):
        self.step("a number pasted from the X clipboard into pure End reaches boosted End")
        holder = self.session.spawn(["xclip", "-quiet", "-selection", "clipboard", "-i"], stdin=subprocess.PIPE)
        holder.stdin.write(b"5")
        holder.stdin.close()
        self.session.wait_for(lambda: self.session.read_selection("clipboard") == "5", 5,
                              "xclip to own the clipboard")
        self.tab_to("pure End")
        self.key("ctrl+v")
        self.check_fields({"pure End": "5", "boosted End": "5"}, "after Ctrl+V")
        self.session.stop_process(holder)
        self.step("back to 0")
        self.key("End", "shift+Home")
        self.type_text("0")
        self.check_fields({"pure End": "0", "boosted End": "0"}, "after typing 0 over it")

    def worked_example(self):
        self.step("the worked example typed in tab order")
        self.enter_value("pure Sag", example.SAG)
        self.enter_value("pure Int", example.INT)
        for element in ("Terre", "Feu", "Eau", "Air", "Lumiere", "Necro"):  # tab order
            self.enter_value(f"spell {element}", example.SPELLS[element])
        self.check_fields({"boosted Sag": example.SAG, "boosted Int": example.INT,
                           **{f"spell {e}": example.SPELLS[e] for e in example.ELEMENTS}}, "the typed example")

        self.step('"Calculer" clicked: the rank and the six powers')
        self.click(self.state(), "Calculer")
        state = self.check_fields({"rank": example.RANK,
                                   **{f"power {e}": example.POWERS[e] for e in example.ELEMENTS}},
                                  "the results")
        boxes = [w for w in state.windows if w["visible"] and w["hwnd"] != state.main["hwnd"]]
        if boxes:
            raise TestFailure(f"an unexpected window is open: {[w['caption'] for w in boxes]}")
        time.sleep(0.5)  # the gauges painted
        self.shot_main(state, "main-results")

    def two_boxes(self):
        self.step("a letter in pure Dext: two boxes, one after the other")
        self.tab_to("pure Dext")
        self.type_text("a")
        seen = []
        for number in (1, 2):
            state = self.session.wait_probe(
                facts.MAIN_TITLE, lambda s: s.window(facts.APP_TITLE, exclude=seen) is not None, timeout=15,
                what=f"error box {number}")
            box = state.window(facts.APP_TITLE, exclude=seen)
            text = state.by_id(box, BOX_TEXT_ID)
            expected = example.not_integer_box("a")
            if text is None or text["text"] != expected:
                raise TestFailure(f"box {number} says {text and text['text']!r}, expected {expected!r}")
            if box["owner"] != state.main["hwnd"]:
                self.step.note(f"box {number} is owned by window {box['owner']}")
            self.step.note(f"box {number}: {text['text']!r}")
            if self.options.screenshots:
                self.shot(f"box-{number}", self.session.x_window(facts.APP_TITLE))
            seen.append(box["hwnd"])
            self.key("Return")
        self.step("the focus back in pure Dext, both fields hold the letter")
        state = self.state(lambda s: len([w for w in s.windows if w["visible"]]) == 1
                           and self.focus_name(s) == "pure Dext", "the boxes closed, the focus on pure Dext")
        self.check_fields({"pure Dext": "a", "boosted Dext": "a"}, "after the boxes")
        self.key("End", "shift+Home")
        self.type_text("0")
        self.check_fields({"pure Dext": "0", "boosted Dext": "0"}, "after typing 0 over the letter")

    def about(self):
        self.step('"A propos" opens a window of the main window, which is disabled meanwhile')
        self.click(self.state(), "A propos")
        state = self.session.wait_probe(facts.MAIN_TITLE, lambda s: s.window(facts.ABOUT_TITLE) is not None, timeout=15,
                                        what="the about window")
        about = state.window(facts.ABOUT_TITLE)
        self.step.note(f"about window: outer {about['outer']}, owner {about['owner']}, focus {state.focus}")
        if about["owner"] != state.main["hwnd"]:
            raise TestFailure(f"the about window's owner is {about['owner']}, expected the main window")
        if state.main["enabled"]:
            raise TestFailure("the main window is enabled while the about window is shown")
        time.sleep(0.3)
        self.shot("about", self.session.x_window(facts.ABOUT_TITLE))
        self.step("Escape does not close it")
        self.key("Escape")
        time.sleep(1.0)
        state = self.state()
        if state.window(facts.ABOUT_TITLE) is None:
            raise TestFailure("Escape closed the about window")
        self.step('Tab to "Ok", Return: closed, the main window enabled and focused again')
        self.key("Tab")
        self.key("Return")
        self.state(lambda s: s.window(facts.ABOUT_TITLE) is None and s.main["enabled"]
                   and self.focus_name(s) is not None, "the about window closed and the focus back")

    def quit(self):
        self.step('"Quitter" ends the program with exit code 0')
        self.click(self.state(), "Quitter")
        code = wait_exit(self.app, 20, self.session.deadline)
        if code != 0:
            raise TestFailure(f"the program ended with exit code {code}")
        self.session.children.remove(self.app)

    def scenario(self):
        self.start()
        self.main_window()
        self.start_focus()
        self.clipboard()
        self.worked_example()
        self.two_boxes()
        self.about()
        self.quit()


# The window managers, by test name: none, openbox, and wine's virtual desktop.
WINDOW_MANAGERS = {"NoWindowManager": "none", "VirtualDesktop": "desktop", "Openbox": "openbox"}


def add_arguments(parser):
    parser.add_argument("--program", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--screenshots", help="keep each test's pictures in DIR/<test>")


def start(arguments):
    """The run of one test: the scenario in a WineSession of its own under the test's
    window manager; a failure names its step and is followed by the program's output."""
    def run(name, _function, options):
        session = WineSession(probe=os.path.abspath(arguments.probe), deadline=time.monotonic() + TIME_LIMIT)
        screenshots = arguments.screenshots and os.path.join(arguments.screenshots, name)
        run = Run(session, argparse.Namespace(program=os.path.abspath(arguments.program), wm=options["wm"],
                                              screenshots=screenshots))
        passed = False
        try:
            run.scenario()
            passed = True
        except Unsupported:
            raise
        except TestFailure as error:
            raise TestFailure(f"in step {run.step.number} ({run.step.name}): {error}") from None
        except Exception as error:  # a fault of the test itself
            raise TestFailure(f"in step {run.step.number} ({run.step.name}): {type(error).__name__}: {error}") from error
        finally:
            if not passed and session.workdir:
                log = session.log("program.log")
                if log:
                    print("program output:\n" + log[-3000:], flush=True)
            session.stop()
        print(f"  ({options['wm']}, {time.monotonic() - run.step.started:.1f} s)", flush=True)
    return run


for test, manager in WINDOW_MANAGERS.items():
    TESTS.add(test, None, f"the scenario under {manager}", wm=manager)


if __name__ == "__main__":
    sys.exit(TESTS.main(__doc__, start, add_arguments))
