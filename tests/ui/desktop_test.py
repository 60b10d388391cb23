#!/usr/bin/env python3
"""The program's window on a real X server, with or without a window manager: what a
desktop user meets beyond the calculation itself.

Without a window manager (--wm none):
  * no scroll bar shows at the window's outer size (the offscreen widget tests check
    the bars at other sizes; one size below the controls' extent shows that this test
    sees bars where there are some);
  * the keypad's Enter presses a focused "Calculer", "A propos", "Quitter" and "Ok",
    and nothing in a field;
  * none of Qt's own command-line options changes anything: the program reads no
    command line;
  * SIGTERM, SIGHUP and SIGINT end the program with exit code 0, SIGTERM also while an
    error box or the about window is open; a SIGHUP ignored when the program starts
    stays ignored.
Under openbox (--wm openbox):
  * the two error boxes of a letter typed in a pure field give the keyboard back to that
    field, where typing goes on;
  * "A propos" clicked while another program's window is active opens over the main
    window and gives the keyboard back to it when closed;
  * the about window, moved by the window manager, opens again where it was left, with
    its size and with the focus where it was;
  * a field's selection does not show while another program's window is active;
  * with a theme whose title bar is tall (a client area at most 7 pixels higher than
    the controls' extent at the window's outer size), no scroll bar shows at start-up.

Each case is a test of its own (NoWindowManager.<Case>, Openbox.<Case>), on a fresh X
server and program, registered in CTest as Desktop.<test> (--list names them).

Usage: desktop_test.py PATH_TO_PUISSANCE [TEST...] [--list]
"""

import os
import shutil
import signal
import sys
import time

from program_session import add_program_arguments, program_tests
from testing import Picture, TestFailure, TestRunner
import window_facts as facts

TIME_LIMIT = 100.0  # seconds for one case
TESTS = TestRunner(TIME_LIMIT)

BACKGROUND_PROBE = (520, 200)  # a point of the client area that only the background covers
END_TIMEOUT = 5  # seconds a signal or a key has to end the program in


def grab(session, window, name):
    path = os.path.join(session.workdir, name)
    session.grab(window, path)
    return Picture.from_file(path)


def scroll_bars(session, window, name):
    """(horizontal, vertical): which scroll bars the window shows. A bar's groove is
    lighter than the background; the probes lie where only the background is drawn
    otherwise: 8 pixels in from the bottom left of the client area, 8 pixels in from its
    right edge at the height of the probe point."""
    picture = grab(session, window, name)
    background = picture.pixel(*BACKGROUND_PROBE)
    horizontal = any(picture.pixel(x, picture.height - 8) != background for x in range(100, 300, 10))
    vertical = any(picture.pixel(picture.width - 8, y) != background for y in range(150, 250, 10))
    return horizontal, vertical


def check_scroll_bars(session, program):
    step = session.step
    step("no scroll bar at the outer size, both below the controls' extent")
    main = session.launch(program)
    width, height = facts.EXTENT
    # The row one pixel too low shows that the probes see bars where there are some.
    cases = [
        ("the outer size", facts.MAIN_OUTER[2], facts.MAIN_OUTER[3], (False, False)),
        ("one pixel lower than the extent", width, height - 1, (True, True)),
    ]
    for name, w, h, expected in cases:
        session.run("xdotool", "windowsize", "--sync", str(main), str(w), str(h))
        session.wait_for(lambda: session.outer_rect(main)[2:] == (w, h), 5, f"the window at {w}x{h}")
        seen = session.wait_for(lambda: scroll_bars(session, main, f"bars-{w}x{h}.png") == expected and expected,
                                3, lambda: f"{name} ({w}x{h}): bars (horizontal, vertical) = {expected}, seen "
                                           f"{scroll_bars(session, main, 'bars.png')}")
        step.note(f"{w}x{h}: horizontal bar {seen[0]}, vertical bar {seen[1]}")
    session.end()


def no_box_opens(session, what):
    time.sleep(0.7)
    boxes = [w for w in session.windows_named(facts.APP_TITLE) if w != session.main]
    if boxes:
        raise TestFailure(f"{what} opened a box")


def close_box(session, box, *keys, what="the error box"):
    """Presses `keys` (Return when none) in a box that has the keyboard; waits until it is
    gone."""
    session.wait_focus(box, what)
    session.key(*(keys or ("Return",)))
    session.wait_for(lambda: not session.viewable(box), 5, f"{what} to close")


def check_keypad_enter(session, program):
    session.step("the keypad's Enter presses a focused button, and nothing in a field")
    session.launch(program)
    session.key("KP_Enter")
    no_box_opens(session, "the keypad's Enter in the pure Force field")

    session.tab_to("Calculer")
    session.key("KP_Enter")  # every field at zero: a floating-point error
    close_box(session, session.wait_program_window(facts.APP_TITLE, exclude=(session.main,)))
    session.wait_focus(session.main, "the main window after the box")
    session.step.note('"Calculer" pressed')

    session.open_about("KP_Enter")
    close_box(session, session.wait_program_window(facts.ABOUT_TITLE), "Tab", "KP_Enter",  # from the text to "Ok"
              what='the "A propos" window')
    session.wait_focus(session.main, 'the main window after "A propos"')
    session.step.note('"A propos" and "Ok" pressed')

    session.tab_to("Quitter")
    session.end(lambda session: session.key("KP_Enter"), timeout=END_TIMEOUT)
    session.step.note('"Quitter" pressed: exit code 0')


def check_command_line(session, program):
    session.step("Qt's own command-line options change nothing")
    stylesheet = os.path.join(session.workdir, "red.qss")
    with open(stylesheet, "w") as out:
        out.write("QWidget { background: red; color: white; }\n")
    main = session.launch(program)
    expected_class = session.window_class(main)
    # The focused field's caret blinks: its pixels are left out of every comparison.
    baseline = grab(session, main, "baseline.png")
    session.end()
    cases = [
        ["-qwindowtitle", "Pirate"],
        ["-title", "Pirate"],
        ["-geometry", "300x200+10+10"],
        ["-qwindowgeometry", "300x200+10+10"],
        ["-stylesheet", stylesheet],
        ["-reverse"],
        ["-name", "autre"],
        ["-platform", "offscreen"],
        ["-display", ":9999"],
    ]
    for args in cases:
        session.start_app(program, args)
        main = session.wait_program_window(None, timeout=15)
        seen = {
            "title": session.title(main), "class": session.window_class(main),
            "outer": session.outer_rect(main),
        }
        wanted = {"title": facts.MAIN_TITLE, "class": expected_class, "outer": facts.MAIN_OUTER}
        if seen != wanted:
            raise TestFailure(f"started with {args}: {seen}, expected {wanted}")
        session.main = main
        session.wait_focus(main, "the main window")
        changed = grab(session, main, "options.png").differences(baseline, ignore=(facts.PURE_FORCE_RECT,))
        if changed:
            raise TestFailure(f"started with {args}: {changed} pixels differ from a plain start")
        session.step.note(f"{' '.join(args)}: no effect")
        session.end()


def send(number):
    """Ends the program by a signal."""
    return lambda session: session.app.send_signal(number)


def check_signals(session, program):
    step = session.step
    step("SIGTERM, SIGHUP and SIGINT end the program with exit code 0")
    for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
        session.launch(program)
        session.type_text("12")
        session.end(send(number), timeout=END_TIMEOUT)
        step.note(f"{signal.Signals(number).name}: exit code 0")

    step("SIGTERM while an error box is open ends the program with exit code 0")
    session.launch(program)
    session.type_text("x")  # over the selected "0" of pure Force: not an integer
    session.wait_focus(session.wait_program_window(facts.APP_TITLE, exclude=(session.main,)), "the error box")
    session.end(send(signal.SIGTERM), timeout=END_TIMEOUT)
    step.note("exit code 0")

    step('SIGTERM while "A propos" is open ends the program with exit code 0')
    session.launch(program)
    session.open_about()
    session.end(send(signal.SIGTERM), timeout=END_TIMEOUT)
    step.note("exit code 0")

    step("a SIGHUP ignored at start stays ignored")
    session.launch(program, preexec_fn=lambda: signal.signal(signal.SIGHUP, signal.SIG_IGN))
    session.app.send_signal(signal.SIGHUP)
    # Typing and reading a field back goes through the program's event loop, where the
    # signal would end it.
    session.type_text("12")
    session.check_field("boosted Force", "12")
    session.assert_alive(session.app)
    session.tab_to("Quitter")
    session.end(lambda session: session.key("Return"), timeout=END_TIMEOUT)
    step.note('still running after SIGHUP; "Quitter" ended it with exit code 0')


def check_boxes_return(session, program):
    session.step("the two boxes of a letter in a pure field give the keyboard back to that field")
    session.launch(program)
    session.type_text("x")  # over the selected "0" of pure Force
    first = session.wait_program_window(facts.APP_TITLE, exclude=(session.main,))
    close_box(session, first)
    second = session.wait_program_window(facts.APP_TITLE, exclude=(session.main, first))
    close_box(session, second)
    session.wait_focus(session.main, "the main window after both boxes")
    session.key("ctrl+a")
    session.type_text("42")
    session.check_field("boosted Force", "42")  # the pure field's value, copied by its rule
    session.end()


def other_window(session):
    """Another program's window, active."""
    def shown():
        return session.run("xdotool", "search", "--onlyvisible", "--class", "Xmessage", check=False).split()

    # The new program's window, not one that an earlier case's program may still be
    # taking down.
    earlier = set(shown())
    session.spawn(["xmessage", "-geometry", "+650+620", "autre programme"])
    window = session.wait_for(lambda: next((w for w in shown() if w not in earlier), None),
                              10, "the other program's window")
    session.activate(int(window))
    session.wait_focus(int(window), "the other program's window")
    return int(window)


def selection_pixels(session, window, rect, name):
    """The pixels of a field drawn in a selection's blue."""
    picture = grab(session, window, name)
    left, top, width, height = rect
    count = 0
    for y in range(top, top + height):
        for x in range(left, left + width):
            red, _, blue = picture.pixel(x, y)
            count += blue > red + 60
    return count


def check_selection_hidden_when_inactive(session, program):
    session.step("a field's selection does not show while another program is active")
    session.launch(program)  # the pure Force field has the focus and its "0" selected
    shown = selection_pixels(session, session.main, facts.PURE_FORCE_RECT, "selection-active.png")
    if shown < 10:
        raise TestFailure(f"the focused field's selection is not drawn ({shown} blue pixels)")
    other_window(session)
    session.wait_for(lambda: selection_pixels(session, session.main, facts.PURE_FORCE_RECT, "selection-inactive.png") == 0,
                     3, "the selection to disappear while the window is inactive")
    session.activate(session.main)
    session.wait_focus(session.main, "the main window")
    session.wait_for(lambda: selection_pixels(session, session.main, facts.PURE_FORCE_RECT, "selection-back.png") >= 10,
                     3, "the selection to show again")
    session.step.note(f"{shown} selection pixels while active, none while inactive")
    session.end()


def check_about_from_inactive(session, program):
    session.step('"A propos" clicked while another program is active')
    session.launch(program)
    other_window(session)
    session.click_rect(session.main, facts.A_PROPOS_RECT)
    about = session.wait_program_window(facts.ABOUT_TITLE)
    close_box(session, about, "Tab", "Return", what='the "A propos" window')  # from the text to "Ok"
    session.wait_focus(session.main, "the main window")
    # The focus is back on "A propos": Space opens it again, with the focus on "Ok",
    # where it was left.
    session.key("space")
    close_box(session, session.wait_program_window(facts.ABOUT_TITLE), what='the "A propos" window, opened again by Space')
    session.end()


def check_about_moved(session, program):
    session.step('the about window moved by the window manager opens again where it was left')
    session.launch(program)
    about = session.open_about()
    session.wait_for(lambda: session.outer_rect(about) == facts.ABOUT_OUTER, 5, f'"A propos" at {facts.ABOUT_OUTER}')
    # Dragged by its title bar, as a user moves a window.
    grip_x, grip_y = facts.ABOUT_OUTER[0] + 150, facts.ABOUT_OUTER[1] + 8  # on the title, in screen coordinates
    session.run("xdotool", "mousemove", str(grip_x), str(grip_y))
    session.run("xdotool", "mousedown", "1")
    for step_x, step_y in ((20, 10), (60, 30), (120, 80)):
        session.run("xdotool", "mousemove", str(grip_x + step_x), str(grip_y + step_y))
        time.sleep(0.1)
    session.run("xdotool", "mouseup", "1")
    moved = (facts.ABOUT_OUTER[0] + 120, facts.ABOUT_OUTER[1] + 80, facts.ABOUT_OUTER[2], facts.ABOUT_OUTER[3])
    session.wait_for(lambda: session.outer_rect(about) == moved, 5,
                     lambda: f'"A propos" moved to {moved} (it is at {session.outer_rect(about)})')
    close_box(session, about, "Tab", "Return", what='the "A propos" window after the move')  # Tab: to "Ok"
    session.wait_focus(session.main, "the main window")
    session.key("Return")  # "A propos" again
    about = session.wait_program_window(facts.ABOUT_TITLE)
    session.wait_focus(about, 'the "A propos" window, opened again')
    session.wait_for(lambda: session.outer_rect(about) == moved, 5,
                     lambda: f'"A propos" again at {moved} (it is at {session.outer_rect(about)})')
    session.step.note(f'"A propos" opened again at {session.outer_rect(about)}')
    close_box(session, about, what='the "A propos" window')  # the focus is on "Ok", where it was left
    session.end()


def tall_title_theme(session):
    """openbox's stock theme with more padding: a title bar about 10 pixels taller."""
    theme = os.path.join(session.workdir, "tall-title")
    shutil.copytree("/usr/share/themes/Clearlooks", theme)
    themerc = os.path.join(theme, "openbox-3", "themerc")
    with open(themerc) as source:
        text = source.read()
    with open(themerc, "w") as out:
        out.write(text.replace("padding.height: 2", "padding.height: 7"))
    return theme


def check_tall_title_bar(session, program):
    session.step("a tall title bar: no scroll bar at start-up")
    session.stop_process(session.openbox)
    session.openbox = session.start_openbox(theme_dir=tall_title_theme(session))
    main = session.launch(program)
    session.wait_for(lambda: session.outer_rect(main) == facts.MAIN_OUTER, 5, f"the frame at {facts.MAIN_OUTER}")
    client = session.info(main)
    session.step.note(f"client area {client['width']}x{client['height']}")
    if not facts.EXTENT[1] <= client["height"] < facts.EXTENT[1] + 8:
        raise TestFailure(f"the test theme gives a client area {client['height']} high, not "
                          f"{facts.EXTENT[1]} to {facts.EXTENT[1] + 7}")
    bars = scroll_bars(session, main, "tall-title.png")
    if bars != (False, False):
        raise TestFailure(f"scroll bars at start-up under a tall title bar: (horizontal, vertical) = {bars}")
    session.end()


# The cases, by window manager: each starts the program afresh, so that one that fails
# does not hide the others.
CASES = {
    "NoWindowManager": ("none", [check_scroll_bars, check_keypad_enter, check_command_line, check_signals]),
    "Openbox": ("openbox", [check_boxes_return, check_about_from_inactive, check_about_moved,
                            check_selection_hidden_when_inactive, check_tall_title_bar]),
}


def case_name(check):
    """check_keypad_enter -> KeypadEnter."""
    return "".join(word.capitalize() for word in check.__name__.removeprefix("check_").split("_"))


for manager, (wm, checks) in CASES.items():
    for check in checks:
        TESTS.add(f"{manager}.{case_name(check)}", lambda session, program, _arguments, check=check:
                  check(session, program), check.__doc__, wm=wm)


if __name__ == "__main__":
    sys.exit(TESTS.main(__doc__, program_tests(TIME_LIMIT, tools=("xmessage",)), add_program_arguments))
