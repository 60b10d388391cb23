#!/usr/bin/env python3
"""The program's window on a real X server, with or without a window manager: what a
desktop user meets beyond the calculation itself.

Without a window manager (--wm none):
  * scroll bars show only when the client area is smaller than the controls' extent,
    557 x 465, and then exactly those that the size implies;
  * the keypad's Enter presses a focused "Calculer", "A propos", "Quitter" and "Ok",
    and nothing in a field;
  * none of Qt's own command-line options changes anything: the program reads no
    command line;
  * SIGTERM, SIGHUP and SIGINT end the program with exit code 0.
Under openbox (--wm openbox):
  * the two error boxes of a letter typed in a pure field give the keyboard back to that
    field, where typing goes on;
  * "A propos" clicked while another program's window is active opens over the main
    window and gives the keyboard back to it when closed;
  * the about window, moved by the window manager, opens again where it was left, with
    its size and with the focus where it was;
  * a field's selection does not show while another program's window is active;
  * with a theme whose title bar is tall (client area between 465 and 473 pixels high
    at the outer size 581 x 505), no scroll bar shows at start-up.

Usage: desktop_test.py PATH_TO_PUISSANCE [--wm none|openbox]
"""

import argparse
import os
import shutil
import signal
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from xsession import Picture, TestFailure, bound_run, have_tools  # noqa: E402

from e2e_test import (ABOUT_OUTER, ABOUT_TITLE, APP_TITLE, MAIN_OUTER, MAIN_TITLE, Session,  # noqa: E402
                      run_to_verdict, step)

TIME_LIMIT = 100.0  # seconds for the checks; a hard stop comes 5 s later

EXTENT = (557, 465)  # where the controls end in the client area
BACKGROUND_PROBE = (520, 200)  # a point of the client area that only the background covers
PURE_FORCE_RECT = (88, 69, 41, 21)  # the field with the focus at start (caret, selection)
A_PROPOS_RECT = (482, 80, 75, 25)


def launch(session, program, args=(), title=MAIN_TITLE):
    """Starts the program and waits for its main window with the keyboard focus."""
    session.app = session.start_program([program, *args])
    session.main = session.wait_window(title, timeout=15)
    session.focus_index = 0
    session.wait_focus(session.main, "the main window")
    return session.main


def end(session, how=None):
    """Ends the program: `how` (a key, a signal) must end it with exit code 0; without
    it the program is just stopped."""
    if how is None:
        session.stop_process(session.app)
        return
    how(session)
    session.wait_exit_zero(session.app)


def grab(session, window, name):
    path = os.path.join(session.workdir, name)
    session.grab(window, path)
    return Picture(path)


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
    step("scroll bars only below the controls' extent of 557 x 465")
    main = launch(session, program)
    width, height = EXTENT
    # A bar takes room from the other direction: 40 pixels leave room for either bar.
    cases = [
        ("the outer size", 581, 505, False, False),
        ("exactly the extent", width, height, False, False),
        ("one pixel too narrow", width - 1, height, True, True),
        ("one pixel too low", width, height - 1, True, True),
        ("too low, room for the vertical bar", width + 40, height - 1, False, True),
        ("too narrow, room for the horizontal bar", width - 1, height + 40, True, False),
    ]
    for name, w, h, horizontal, vertical in cases:
        session.run("xdotool", "windowsize", "--sync", str(main), str(w), str(h))
        session.wait_for(lambda: session.outer_rect(main)[2:] == (w, h), 5, f"the window at {w}x{h}")
        expected = (horizontal, vertical)
        seen = session.wait_for(lambda: scroll_bars(session, main, f"bars-{w}x{h}.png") == expected and expected,
                                3, lambda: f"{name} ({w}x{h}): bars (horizontal, vertical) = {expected}, seen "
                                           f"{scroll_bars(session, main, 'bars.png')}")
        step.note(f"{w}x{h}: horizontal bar {seen[0]}, vertical bar {seen[1]}")
    end(session)


def no_box_opens(session, what):
    time.sleep(0.7)
    boxes = [w for w in session.windows_named(APP_TITLE) if w != session.main]
    if boxes:
        raise TestFailure(f"{what} opened a box")


def check_keypad_enter(session, program):
    step("the keypad's Enter presses a focused button, and nothing in a field")
    launch(session, program)
    session.key("KP_Enter")
    no_box_opens(session, "the keypad's Enter in the pure Force field")

    session.tab_to("Calculer")
    session.key("KP_Enter")  # every field at zero: a floating-point error
    box = session.wait_window(APP_TITLE, exclude=(session.main,))
    session.wait_focus(box, "the error box")
    session.key("Return")
    session.wait_for(lambda: not session.viewable(box), 5, "the error box to close")
    session.wait_focus(session.main, "the main window after the box")
    step.note('"Calculer" pressed')

    session.tab_to("A propos")
    session.key("KP_Enter")
    about = session.wait_window(ABOUT_TITLE)
    session.wait_focus(about, 'the "A propos" window')
    session.key("Tab")  # from the text to "Ok"
    session.key("KP_Enter")
    session.wait_for(lambda: not session.viewable(about), 5, '"Ok" to close the "A propos" window')
    session.wait_focus(session.main, 'the main window after "A propos"')
    step.note('"A propos" and "Ok" pressed')

    session.tab_to("Quitter")
    end(session, how=lambda session: session.key("KP_Enter"))
    step.note('"Quitter" pressed: exit code 0')


def check_command_line(session, program):
    step("Qt's own command-line options change nothing")
    stylesheet = os.path.join(session.workdir, "red.qss")
    with open(stylesheet, "w") as out:
        out.write("QWidget { background: red; color: white; }\n")
    main = launch(session, program)
    expected_class = session.window_class(main)
    # The focused field's caret blinks: its pixels are left out of every comparison.
    baseline = grab(session, main, "baseline.png")
    end(session)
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
        session.app = session.start_program([program, *args])
        main = session.wait_window(None, timeout=15)
        seen = {
            "title": session.title(main), "class": session.window_class(main),
            "outer": session.outer_rect(main),
        }
        wanted = {"title": MAIN_TITLE, "class": expected_class, "outer": MAIN_OUTER}
        if seen != wanted:
            raise TestFailure(f"started with {args}: {seen}, expected {wanted}")
        session.main = main
        session.wait_focus(main, "the main window")
        changed = grab(session, main, "options.png").differences(baseline, ignore=(PURE_FORCE_RECT,))
        if changed:
            raise TestFailure(f"started with {args}: {changed} pixels differ from a plain start")
        step.note(f"{' '.join(args)}: no effect")
        end(session)


def check_signals(session, program):
    step("SIGTERM, SIGHUP and SIGINT end the program with exit code 0")
    for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
        launch(session, program)
        session.type_text("12")
        end(session, how=lambda session: session.app.send_signal(number))
        step.note(f"{signal.Signals(number).name}: exit code 0")


def close_box(session, box, key="Return"):
    session.wait_focus(box, "the error box")
    session.key(key)
    session.wait_for(lambda: not session.viewable(box), 5, "the error box to close")


def check_boxes_return(session, program):
    step("the two boxes of a letter in a pure field give the keyboard back to that field")
    launch(session, program)
    session.type_text("x")  # over the selected "0" of pure Force
    first = session.wait_window(APP_TITLE, exclude=(session.main,))
    close_box(session, first)
    second = session.wait_window(APP_TITLE, exclude=(session.main, first))
    close_box(session, second)
    session.wait_focus(session.main, "the main window after both boxes")
    session.key("ctrl+a")
    session.type_text("42")
    session.check_field("boosted Force", "42")  # the pure field's value, copied by its rule
    end(session)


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
    step("a field's selection does not show while another program is active")
    launch(session, program)  # the pure Force field has the focus and its "0" selected
    shown = selection_pixels(session, session.main, PURE_FORCE_RECT, "selection-active.png")
    if shown < 10:
        raise TestFailure(f"the focused field's selection is not drawn ({shown} blue pixels)")
    other_window(session)
    session.wait_for(lambda: selection_pixels(session, session.main, PURE_FORCE_RECT, "selection-inactive.png") == 0,
                     3, "the selection to disappear while the window is inactive")
    session.activate(session.main)
    session.wait_focus(session.main, "the main window")
    session.wait_for(lambda: selection_pixels(session, session.main, PURE_FORCE_RECT, "selection-back.png") >= 10,
                     3, "the selection to show again")
    step.note(f"{shown} selection pixels while active, none while inactive")
    end(session)


def check_about_from_inactive(session, program):
    step('"A propos" clicked while another program is active')
    launch(session, program)
    other_window(session)
    session.click_rect(session.main, A_PROPOS_RECT)
    about = session.wait_window(ABOUT_TITLE)
    session.wait_focus(about, 'the "A propos" window')
    session.key("Tab")
    session.key("Return")
    session.wait_for(lambda: not session.viewable(about), 5, 'the "A propos" window to close')
    session.wait_focus(session.main, "the main window")
    # The focus is back on "A propos": Space opens it again.
    session.key("space")
    about = session.wait_window(ABOUT_TITLE)
    session.wait_focus(about, 'the "A propos" window, opened again by Space')
    session.key("Return")  # the focus is on "Ok", where it was left
    session.wait_for(lambda: not session.viewable(about), 5, 'the "A propos" window to close')
    end(session)


def check_about_moved(session, program):
    step('the about window moved by the window manager opens again where it was left')
    launch(session, program)
    session.tab_to("A propos")
    session.key("Return")
    about = session.wait_window(ABOUT_TITLE)
    session.wait_focus(about, 'the "A propos" window')
    session.wait_for(lambda: session.outer_rect(about) == ABOUT_OUTER, 5, f'"A propos" at {ABOUT_OUTER}')
    # Dragged by its title bar, as a user moves a window.
    grip_x, grip_y = ABOUT_OUTER[0] + 150, ABOUT_OUTER[1] + 8  # on the title, in screen coordinates
    session.run("xdotool", "mousemove", str(grip_x), str(grip_y))
    session.run("xdotool", "mousedown", "1")
    for step_x, step_y in ((20, 10), (60, 30), (120, 80)):
        session.run("xdotool", "mousemove", str(grip_x + step_x), str(grip_y + step_y))
        time.sleep(0.1)
    session.run("xdotool", "mouseup", "1")
    moved = (ABOUT_OUTER[0] + 120, ABOUT_OUTER[1] + 80, ABOUT_OUTER[2], ABOUT_OUTER[3])
    session.wait_for(lambda: session.outer_rect(about) == moved, 5,
                     lambda: f'"A propos" moved to {moved} (it is at {session.outer_rect(about)})')
    session.wait_focus(about, 'the "A propos" window after the move')
    session.key("Tab")  # to "Ok"
    session.key("Return")
    session.wait_for(lambda: not session.viewable(about), 5, 'the "A propos" window to close')
    session.wait_focus(session.main, "the main window")
    session.key("Return")  # "A propos" again
    about = session.wait_window(ABOUT_TITLE)
    session.wait_focus(about, 'the "A propos" window, opened again')
    session.wait_for(lambda: session.outer_rect(about) == moved, 5,
                     lambda: f'"A propos" again at {moved} (it is at {session.outer_rect(about)})')
    step.note(f'"A propos" opened again at {session.outer_rect(about)}')
    session.key("Return")  # the focus is on "Ok", where it was left
    session.wait_for(lambda: not session.viewable(about), 5, 'the "A propos" window to close')
    end(session)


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


def check_tall_title_bar(session, program, wm):
    step("a tall title bar: no scroll bar at start-up")
    session.stop_process(wm)
    session.start_openbox(theme_dir=tall_title_theme(session))
    main = launch(session, program)
    session.wait_for(lambda: session.outer_rect(main) == MAIN_OUTER, 5, f"the frame at {MAIN_OUTER}")
    client = session.info(main)
    step.note(f"client area {client['width']}x{client['height']}")
    if not EXTENT[1] <= client["height"] < EXTENT[1] + 8:
        raise TestFailure(f"the test theme gives a client area {client['height']} high, not 465 to 472")
    bars = scroll_bars(session, main, "tall-title.png")
    if bars != (False, False):
        raise TestFailure(f"scroll bars at start-up under a tall title bar: (horizontal, vertical) = {bars}")
    end(session)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("program", help="path to the Puissance binary")
    parser.add_argument("--wm", choices=("none", "openbox"), default="none")
    options = parser.parse_args()
    program = os.path.abspath(options.program)
    if not have_tools("xmessage", *(["openbox"] if options.wm == "openbox" else [])):
        return 1
    session = Session(deadline=bound_run(TIME_LIMIT))

    def checks():
        step(f"start Xvfb (window manager: {options.wm})")
        session.start()
        if options.wm == "none":
            cases = [check_scroll_bars, check_keypad_enter, check_command_line, check_signals]
        else:
            wm = session.start_openbox()
            cases = [check_boxes_return, check_about_from_inactive, check_about_moved,
                     check_selection_hidden_when_inactive,
                     lambda session, program: check_tall_title_bar(session, program, wm)]
        # Each case starts the program afresh: one that fails does not hide the others.
        failures = []
        for case in cases:
            try:
                case(session, program)
            except TestFailure as error:
                failures.append(f"{step.where()}: {error}")
                print(f"FAIL in {failures[-1]}", flush=True)
                if session.app and session.app.poll() is None:
                    session.stop_process(session.app)
        if failures:
            raise TestFailure(f"{len(failures)} of {len(cases)} cases failed")

    return run_to_verdict(session, options.wm, checks)


if __name__ == "__main__":
    sys.exit(main())
