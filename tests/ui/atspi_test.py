#!/usr/bin/python3
"""The program as a screen reader meets it, over AT-SPI.

Starts a virtual X server and the program with Qt's AT-SPI bridge on, then, through
pyatspi alone (no keys, no clicks): reads the name and role of every field and gauge,
presses "Calculer" on empty statistics and reads the alert that opens, closes it, fills
the fields, presses "Calculer" again and reads the results back, with the gauges' values
and the value-change announcements they send, and ends the program with "Quitter".

The same run on a Wayland desktop, under weston's headless back end: `--session wayland`
without any X server, where the program must open on Wayland with the application id
of its desktop entry; `--session xwayland` with XWayland, where it must open an X11
window (so that it can place its windows), unless QT_QPA_PLATFORM chooses Wayland.

Each session is a test of its own (AtSpi on X11, AtSpi.wayland, AtSpi.xwayland; --list
names them), registered in CTest as Accessibility.<test>. Run inside its own D-Bus
session, with Debian's Python (python3-pyatspi):
    dbus-run-session -- /usr/bin/python3 atspi_test.py PROGRAM [TEST...]
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

import worked_example as example
import window_facts as facts
from weston import start_weston
from testing import TestFailure, TestRunner, stop, wait_for
from xsession import XSession

TIME_LIMIT = 60.0  # seconds for one session
TESTS = TestRunner(TIME_LIMIT)
# Inputs and results of the worked example that every test calculates.
ELEMENTS = list(example.ELEMENTS)
INPUTS = {"Sag, booste": example.SAG, "Int, booste": example.INT}
INPUTS.update({f"Puissance de sort, {element}": example.SPELLS[element] for element in ELEMENTS})
POWERS = [example.POWERS[element] for element in ELEMENTS]
GAUGES = [example.GAUGES[element] for element in ELEMENTS]
EMPTY_FIELD_ERROR = example.not_integer_box("")
FIELDS = (
    [f"{stat}, {column}" for stat in example.STATISTICS for column in ["pur", "booste"]]
    + [f"Puissance de sort, {element}" for element in ELEMENTS]
    + ["Rang de puissance magique brute"]
    + [f"Puissance elementaliste, {element}" for element in ELEMENTS]
)


def check(condition, message):
    if not condition:
        raise TestFailure(message)


def wayland_requests(log_path, request):
    """The arguments of every `request` the program made of its xdg toplevels, as logged
    by libwayland (WAYLAND_DEBUG=client)."""
    try:
        log = open(log_path, errors="replace").read()
    except OSError:
        return []
    return re.findall(r"xdg_toplevel@\d+\." + request + r"\((.*)\)", log)


def gone(error):
    """Whether an error from reading an accessible object says that the object has left
    the bus, as a box that closes between the listing of its application's windows and the
    reading of one of them does: AT-SPI reports that in its own error domain as an IPC
    failure (ATSPI_ERROR_IPC, 1), read here by domain and code, whatever the language of
    its message."""
    return error.domain == "atspi_error" and error.code == 1


def x11_windows(display, process):
    """The X11 windows of a process, titled like the main window, on `display`."""
    query = ["xdotool", "search", "--all", "--pid", str(process.pid), "--name", f"^{re.escape(facts.MAIN_TITLE)}$"]
    result = subprocess.run(query, env=dict(os.environ, DISPLAY=display), stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True)
    return result.stdout.split()


def run(first_error):
    # pyatspi reads the session's environment when it is imported.
    import pyatspi
    from gi.repository import GLib

    def pump():
        # Event listeners are called from the GLib main context.
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)

    def wait_pumped(what, probe, timeout=15.0):
        """wait_for, with the events that came in handled before each probe."""
        def pumped():
            pump()
            return probe()

        return wait_for(pumped, timeout, what)

    def walk(node):
        yield node
        for child in node:
            if child is not None:
                yield from walk(child)

    def named(root, name, role=None):
        matches = [node for node in walk(root) if node.name == name]
        check(len(matches) == 1, f"{len(matches)} nodes named {name!r}, expected 1")
        if role is not None:
            check(matches[0].getRoleName() == role, f"{name!r} is a {matches[0].getRoleName()!r}, expected {role!r}")
        return matches[0]

    def press(node):
        action = node.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        check("Press" in names, f"{node.name!r} has no Press action: {names}")
        action.doAction(names.index("Press"))

    def text_of(node):
        return node.queryText().getText(0, -1)

    def read(node, probe):
        """probe(node), for a node of a listing that may have left the bus since it was
        listed: then the listing is out of date, and the TestFailure raised makes
        wait_for list again, which no longer holds the node. The probes below all run
        under wait_for; a node that is gone is never taken for one that does not match."""
        try:
            return probe(node)
        except GLib.GError as error:
            if not gone(error):
                raise
            raise TestFailure(f"an object left the bus between its listing and its reading ({error.code})") from None

    def find_application():
        for application in pyatspi.Registry.getDesktop(0):
            if application is not None and read(application, lambda node: node.name == facts.APP_TITLE):
                return application
        return None

    def top_level(application, role, name):
        for window in application:
            if window is not None and read(window, lambda node: node.getRoleName() == role and node.name == name):
                return window
        return None

    application = wait_pumped("the program on the accessibility bus", find_application)
    window = wait_pumped("the main window", lambda: top_level(application, "filler", facts.MAIN_TITLE))
    print(f"application {application.name!r}, window {window.name!r}")

    # Qt's bridge sends only the events that some listener asked for, and it may miss a
    # request made while it is still joining the bus. So the value listener is asked for
    # first, then a text listener, until a text change made here is heard: the value
    # request, older, has then reached the program too.
    value_events = []
    text_events = []

    def on_value_change(event):
        value_events.append(event.source.name)

    def on_text_change(event):
        text_events.append(event.source.name)

    probe_name = "Puissance elementaliste, Terre"  # a result field; "Calculer" rewrites it
    probe = named(window, probe_name)
    for attempt in range(5):
        pyatspi.Registry.registerEventListener(on_value_change, "object:property-change:accessible-value")
        pyatspi.Registry.registerEventListener(on_text_change, "object:text-changed")
        probe.queryEditableText().setTextContents(f"essai {attempt}")
        try:
            wait_pumped("a text change event", lambda: probe_name in text_events, 2.0)
            break
        except TestFailure:
            pyatspi.Registry.deregisterEventListener(on_value_change, "object:property-change:accessible-value")
            pyatspi.Registry.deregisterEventListener(on_text_change, "object:text-changed")
    else:
        raise TestFailure("the program never sent the events asked for")
    print(f"events heard after {attempt + 1} request(s)")
    probe.queryEditableText().setTextContents("")

    # Every field, named by its group, row and column; only the rank is read-only.
    for name in FIELDS:
        field = named(window, name, "text")
        read_only = field.getState().contains(pyatspi.STATE_READ_ONLY)
        check(read_only == (name == "Rang de puissance magique brute"), f"{name!r}: read-only is {read_only}")
    for element in ELEMENTS:
        gauge = named(window, f"Jauge {element}", "progress bar")
        value = gauge.queryValue()
        check((value.minimumValue, value.maximumValue, value.currentValue) == (0, 100, 0),
              f"gauge {element}: {value.minimumValue}..{value.maximumValue}, {value.currentValue}")
    for caption in ["Calculer", "A propos", "Quitter"]:
        named(window, caption, "push button")
    print(f"{len(FIELDS)} fields, {len(ELEMENTS)} gauges and 3 buttons named")

    # 0 in both boosted Sag and Int: the calculation fails and an alert opens. Where the
    # window never had the keyboard focus (weston's headless back end has no seat), the
    # boosted fields are still empty and the alert says so.
    press(named(window, "Calculer"))
    alert = wait_pumped("the error box", lambda: top_level(application, "alert", facts.APP_TITLE))
    named(alert, first_error, "label")
    print(f"alert {alert.name!r}: {first_error}")
    press(named(alert, "OK", "push button"))
    wait_pumped("the error box to close", lambda: top_level(application, "alert", facts.APP_TITLE) is None)

    # A calculation through the fields' editable text.
    for name, text in INPUTS.items():
        check(named(window, name).queryEditableText().setTextContents(text), f"{name!r} refused {text!r}")
    for name, text in INPUTS.items():
        check(text_of(named(window, name)) == text, f"{name!r} shows {text_of(named(window, name))!r}")
    value_events.clear()
    press(named(window, "Calculer"))
    rank = named(window, "Rang de puissance magique brute")
    wait_pumped("the rank", lambda: text_of(rank) == example.RANK)
    for element, power, percent in zip(ELEMENTS, POWERS, GAUGES):
        shown = text_of(named(window, f"Puissance elementaliste, {element}"))
        check(shown == power, f"power {element}: {shown!r}, expected {power!r}")
        value = named(window, f"Jauge {element}").queryValue().currentValue
        check(value == percent, f"gauge {element}: {value}, expected {percent}")
    print(f"rank {example.RANK}, powers " + " ".join(POWERS) + ", gauges " + " ".join(map(str, GAUGES)))
    # Each gauge that moved tells the screen reader so.
    try:
        wait_pumped("the gauges' value changes", lambda: set(value_events) >= {f"Jauge {e}" for e in ELEMENTS}, 5.0)
    except TestFailure:
        raise TestFailure(f"value changes announced only by {sorted(set(value_events))}") from None
    print(f"value changes announced by {len(set(value_events))} gauges")

    press(named(window, "Quitter"))


def accessibility(kind, program):
    """The run in one session: x11, wayland or xwayland."""
    # The installed desktop entry is named after APP_ID, the Wayland application id; the
    # class of the X11 windows is its StartupWMClass.
    APP_ID = facts.app_id()
    WM_CLASS = f'"{facts.APP_TITLE}", "{facts.APP_TITLE}"'
    server = None
    x_session = None
    process = None
    other = None
    runtime = tempfile.mkdtemp(prefix="puissance-atspi-")
    try:
        check(os.environ.get("DBUS_SESSION_BUS_ADDRESS"), "no D-Bus session: run under dbus-run-session")
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", XDG_RUNTIME_DIR=runtime)
        for name in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"):
            env.pop(name, None)
        program_log = os.path.join(runtime, "program.log")
        if kind == "x11":
            x_session = XSession(screen=(1024, 768))
            display = x_session.start()
            os.environ["DISPLAY"] = display
            env.update(DISPLAY=display, QT_QPA_PLATFORM="xcb")
        else:
            # As a Wayland desktop starts its programs: the platform is the program's choice.
            socket = "puissance-test"
            server, display = start_weston(runtime, socket, xwayland=kind == "xwayland")
            env.update(WAYLAND_DISPLAY=socket, XDG_SESSION_TYPE="wayland", WAYLAND_DEBUG="client")
            if display:
                env["DISPLAY"] = display
            print(f"weston on {socket}" + (f", XWayland on {display}" if display else ", no X server"))
        with open(program_log, "wb") as log:
            process = subprocess.Popen([program], env=env, stdout=log, stderr=subprocess.STDOUT)
        if kind == "wayland":
            titles = wait_for(lambda: wayland_requests(program_log, "set_title"), 15, "a Wayland window")
            check(titles == [f'"{facts.MAIN_TITLE}"'], f"Wayland windows titled {titles}")
            app_ids = wayland_requests(program_log, "set_app_id")
            check(app_ids == [f'"{APP_ID}"'], f"application id {app_ids}, expected {APP_ID!r}")
            print(f"Wayland window {titles[0]}, application id {app_ids[0]}")
        elif kind == "xwayland":
            windows = wait_for(lambda: x11_windows(display, process), 15, "an X11 window on XWayland")
            wm_class = subprocess.run(["xprop", "-id", windows[0], "WM_CLASS"], env=dict(os.environ, DISPLAY=display),
                                      stdout=subprocess.PIPE, text=True).stdout
            check(wm_class.strip().endswith(WM_CLASS), f"X11 window {wm_class.strip()}")
            check(not wayland_requests(program_log, "set_title"), "the program also opened a Wayland window")
            print(f"X11 window {windows[0]} on XWayland, {wm_class.strip()}")
            # The user's choice wins: Wayland when QT_QPA_PLATFORM says so.
            other_log = os.path.join(runtime, "chosen.log")
            with open(other_log, "wb") as log:
                other = subprocess.Popen([program], env=dict(env, QT_QPA_PLATFORM="wayland"), stdout=log,
                                         stderr=subprocess.STDOUT)
            app_ids = wait_for(lambda: wayland_requests(other_log, "set_app_id"), 15, "a Wayland window when chosen")
            check(app_ids == [f'"{APP_ID}"'], f"application id {app_ids}, expected {APP_ID!r}")
            check(not x11_windows(display, other), "QT_QPA_PLATFORM=wayland still opened an X11 window")
            print(f"with QT_QPA_PLATFORM=wayland: a Wayland window, application id {app_ids[0]}")
            stop(other)
        run(EMPTY_FIELD_ERROR if kind == "wayland" else example.FLOAT_ERROR_BOX)
        status = process.wait(timeout=10)
        check(status == 0, f"the program ended with status {status}")
        print("the program ended with status 0")
    except subprocess.TimeoutExpired:
        raise TestFailure("the program did not end after Quitter") from None
    finally:
        stop(other)
        stop(process)
        stop(server)
        if x_session:
            x_session.stop()
        shutil.rmtree(runtime, ignore_errors=True)


for test, session in {"AtSpi": "x11", "AtSpi.wayland": "wayland", "AtSpi.xwayland": "xwayland"}.items():
    TESTS.add(test, lambda program, session=session: accessibility(session, program), f"the run on {session}",
              session=session)


def add_arguments(parser):
    parser.add_argument("program", help="path to the Puissance binary")


def start(arguments):
    program = os.path.abspath(arguments.program)
    return lambda name, function, options: function(program)


if __name__ == "__main__":
    sys.exit(TESTS.main(__doc__, start, add_arguments))
