"""The program on a virtual X server, driven as a user drives it: what the end-to-end and
desktop scripts share.

A ProgramSession is an XSession (tests/support/python/xsession.py) that knows the program: it starts it
and finds its windows by title, follows the keyboard focus through the main window's tab
order, reads fields back through the clipboard and checks an error box. It numbers and
prints a script's steps (testing.Progress), so that a failure names the one it happened in.
program_tests() gives testing.TestRunner the run of one test on a fresh X server (and
openbox); run_script() runs a script of one scenario on the same runner.

Its shared modules (testing.py, xsession.py, window_facts.py) are beside it, in
tests/support/python/, which PYTHONPATH names (testing.py says how). The window's figures
are read at their first use, so that a script lists its tests before the build wrote them.
"""

import os
import time

from testing import Progress, TestFailure, TestRunner, Unsupported
from xsession import XSession, missing_tools
import window_facts as facts


class ProgramSession(XSession):
    """The shared X session, plus the program under test and the way a user moves through
    its main window (tab order, fields read through the clipboard)."""

    def __init__(self, deadline):
        super().__init__(deadline=deadline)
        self.step = Progress()
        self.app = None  # the program's process
        self.main = None  # the main window's X id
        self.focus_index = 0  # where the keyboard focus is in facts.TAB_ORDER
        self.openbox = None  # openbox's process, when it runs

    # ------------------------------------------------------------ the program

    def start_app(self, program, args=(), **popen_options):
        """Starts the program; its focus starts in the first field of the tab order."""
        self.app = self.start_program([program, *args], **popen_options)
        self.main = None
        self.focus_index = 0
        return self.app

    def launch(self, program, args=(), **popen_options):
        """Starts the program and waits for its main window with the keyboard focus."""
        self.start_app(program, args, **popen_options)
        self.main = self.wait_program_window(facts.MAIN_TITLE, timeout=15)
        self.wait_focus(self.main, "the main window")
        return self.main

    def end(self, how=None, timeout=10):
        """Ends the program: `how(session)` (a key, a signal) must end it with exit code 0
        within `timeout` seconds; without it the program is just stopped."""
        if how is None:
            self.stop_process(self.app)
            return
        how(self)
        self.wait_exit_zero(self.app, timeout=timeout)

    def program_log(self):
        return self.log("program.log")

    def wait_program_window(self, title, timeout=10, exclude=()):
        """The program's one window with this title that is not in `exclude`, once shown."""
        return self.wait_window(self.app, title=title, timeout=timeout, exclude=exclude)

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
        target = facts.TAB_ORDER.index(name)
        count = (target - self.focus_index) % len(facts.TAB_ORDER)
        if count:
            self.key(*(["Tab"] * count))
        self.focus_index = target

    def select_field(self, name):
        """Tabs into a field, which selects its whole text; Ctrl+A if it has the focus already."""
        if facts.TAB_ORDER[self.focus_index] == name:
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
        self.step.note(f'"{name}" = {value!r}')

    # ---------------------------------------------------------------- windows

    def open_about(self, key="Return"):
        """Presses "A propos" with `key`; the about window, once it has the keyboard."""
        self.tab_to("A propos")
        self.key(key)
        about = self.wait_program_window(facts.ABOUT_TITLE)
        self.wait_focus(about, 'the "A propos" window')
        return about

    def check_error_box(self, expected_text, close_key):
        """Waits for the error box, checks it and closes it with `close_key`."""
        box = self.wait_program_window(facts.APP_TITLE, exclude=(self.main,))
        self.step.note(f"error box: window {box}, title {self.title(box)!r}")
        classes = self.prop(box, "WM_CLASS") or ""
        if facts.APP_TITLE not in classes:
            raise TestFailure(f"the error box's WM_CLASS is {classes}, expected it to name {facts.APP_TITLE}")
        transient = self.transient_for(box)
        if transient != self.main:
            raise TestFailure(f"the error box is not transient for the main window (WM_TRANSIENT_FOR {transient})")
        self.wait_focus(box, "the error box")
        # The message is selectable with the mouse: a triple click on its line (the first
        # line of the box, right of the icon) selects it into the PRIMARY selection.
        width = self.info(box)["width"]
        text = self.copy("the error box's message", selection="primary",
                         action=lambda: self.click_rect(box, (width // 2, 17, 0, 0), repeat=3))
        self.step.note(f"error box message: {text!r}")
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


def add_program_arguments(parser):
    """The program's path and the window manager, for TestRunner.main."""
    parser.add_argument("program", help="path to the Puissance binary")
    parser.add_argument("--wm", choices=("none", "openbox"), default="none",
                        help="the window manager of the tests that do not name theirs")


def program_tests(time_limit, tools=()):
    """The start(arguments) of TestRunner.main for the scripts that drive the program:
    each test, function(session, program, arguments), gets a ProgramSession of its own on
    a new Xvfb, under openbox when its option wm (or else --wm) says so, and is bounded by
    `time_limit` seconds. A failure names the step it happened in and is followed by the
    program's output; everything the session started is stopped on the way out."""
    def start(arguments):
        program = os.path.abspath(arguments.program)
        if not os.access(program, os.X_OK):
            raise TestFailure(f"{program} is not an executable file")

        def run(name, function, options):
            wm = options.get("wm") or arguments.wm
            missing = missing_tools(*tools, *(["openbox"] if wm == "openbox" else []))
            if missing:
                raise TestFailure(f"missing tools: {' '.join(missing)}")
            session = ProgramSession(deadline=time.monotonic() + time_limit)
            passed = False
            try:
                session.step(f"start Xvfb (window manager: {wm})")
                session.step.note(f"display {session.start()}")
                if wm == "openbox":
                    session.step("start openbox")
                    session.openbox = session.start_openbox()
                function(session, program, arguments)
                passed = True
            except Unsupported:
                raise
            except TestFailure as error:
                raise TestFailure(f"in {session.step.where()}: {error}") from None
            except Exception as error:  # an unexpected error in the test itself
                raise TestFailure(f"in {session.step.where()}: {type(error).__name__}: {error}") from error
            finally:
                if not passed:
                    log = session.program_log()
                    if log:
                        print("program output:\n" + log, flush=True)
                session.stop()
            print(f"  ({wm}, {time.monotonic() - session.step.started:.1f} s)", flush=True)
        return run
    return start


def run_script(description, time_limit, scenario, tools=(), add_options=None):
    """A script of one scenario, scenario(session, program, options), run on TestRunner
    as the test Scenario: reads `PROGRAM [--wm none|openbox]` and the script's own options
    (add_options(parser) adds them). Returns the exit status."""
    tests = TestRunner(time_limit)
    tests.add("Scenario", scenario, description)

    def add_arguments(parser):
        add_program_arguments(parser)
        if add_options:
            add_options(parser)
    return tests.main(description, program_tests(time_limit, tools), add_arguments)
