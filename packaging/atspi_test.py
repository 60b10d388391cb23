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

Run inside its own D-Bus session, with Debian's Python (python3-pyatspi):
    dbus-run-session -- /usr/bin/python3 atspi_test.py PROGRAM [--session x11|wayland|xwayland]
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
import worked_example as example  # noqa: E402
from xsession import XSession  # noqa: E402

TITLE = "Estimation de la puissance d'un perso :"
# The installed desktop entry is org.example.puissance.desktop: the Wayland application
# id, and the class of the X11 windows (the entry's StartupWMClass).
APP_ID = "org.example.puissance"
WM_CLASS = '"Puissance", "Puissance"'
# Inputs and results of the worked example that every test calculates.
ELEMENTS = list(example.ELEMENTS)
INPUTS = {"Sag, booste": example.SAG, "Int, booste": example.INT}
INPUTS.update({f"Puissance de sort, {element}": example.SPELLS[element] for element in ELEMENTS})
POWERS = [example.POWERS[element] for element in ELEMENTS]
GAUGES = [example.GAUGES[element] for element in ELEMENTS]
FLOAT_ERROR = "Opération en virgule flottante incorrecte."
EMPTY_FIELD_ERROR = example.not_integer_box("")
FIELDS = (
    [f"{stat}, {column}" for stat in ["Force", "End", "Dext", "Sag", "Int"] for column in ["pur", "booste"]]
    + [f"Puissance de sort, {element}" for element in ELEMENTS]
    + ["Rang de puissance magique brute"]
    + [f"Puissance elementaliste, {element}" for element in ELEMENTS]
)


class TFailure(Exception):
    pass


def Check(condition, message):
    if not condition:
        raise TFailure(message)


def StartWeston(runtime, xwayland):
    """Weston's headless back end on a socket of its own in `runtime`; with XWayland, the
    X display it serves, which weston names in its log."""
    log_path = os.path.join(runtime, "weston.log")
    socket = "puissance-test"
    args = ["weston", "--backend=headless-backend.so", f"--socket={socket}", "--idle-time=0",
            f"--log={log_path}"] + (["--xwayland"] if xwayland else [])
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["XDG_RUNTIME_DIR"] = runtime
    server = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    end = time.monotonic() + 15
    while time.monotonic() < end:
        Check(server.poll() is None, f"weston ended with status {server.returncode}")
        log = open(log_path).read() if os.path.exists(log_path) else ""
        display = re.search(r"xserver listening on display (:\d+)", log)
        if os.path.exists(os.path.join(runtime, socket)) and (display or not xwayland):
            return server, socket, display.group(1) if display else None
        time.sleep(0.1)
    raise TFailure("weston did not start within 15 s")


def WaylandRequests(log_path, request):
    """The arguments of every `request` the program made of its xdg toplevels, as logged
    by libwayland (WAYLAND_DEBUG=client)."""
    try:
        log = open(log_path, errors="replace").read()
    except OSError:
        return []
    return re.findall(r"xdg_toplevel@\d+\." + request + r"\((.*)\)", log)


def X11Windows(display, process):
    """The X11 windows of a process, titled like the main window, on `display`."""
    result = subprocess.run(["xdotool", "search", "--all", "--pid", str(process.pid), "--name", "^Estimation"],
                            env=dict(os.environ, DISPLAY=display), stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True)
    return result.stdout.split()


def WaitUntil(what, probe, timeout=15.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        result = probe()
        if result:
            return result
        time.sleep(0.1)
    raise TFailure(f"timed out waiting for {what}")


def Stop(process):
    if process and process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def Run(first_error):
    # pyatspi reads the session's environment when it is imported.
    import pyatspi
    from gi.repository import GLib

    def WaitFor(what, probe, timeout=15.0):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            Pump()
            result = probe()
            if result:
                return result
            time.sleep(0.05)
        raise TFailure(f"timed out waiting for {what}")

    def Pump():
        # Event listeners are called from the GLib main context.
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)

    def Walk(node):
        yield node
        for child in node:
            if child is not None:
                yield from Walk(child)

    def Named(root, name, role=None):
        matches = [node for node in Walk(root) if node.name == name]
        Check(len(matches) == 1, f"{len(matches)} nodes named {name!r}, expected 1")
        if role is not None:
            Check(matches[0].getRoleName() == role, f"{name!r} is a {matches[0].getRoleName()!r}, expected {role!r}")
        return matches[0]

    def Press(node):
        action = node.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        Check("Press" in names, f"{node.name!r} has no Press action: {names}")
        action.doAction(names.index("Press"))

    def Text(node):
        return node.queryText().getText(0, -1)

    def FindApplication():
        for application in pyatspi.Registry.getDesktop(0):
            if application is not None and application.name == "Puissance":
                return application
        return None

    def TopLevel(application, role, name):
        for window in application:
            if window is not None and window.getRoleName() == role and window.name == name:
                return window
        return None

    application = WaitFor("the program on the accessibility bus", FindApplication)
    window = WaitFor("the main window", lambda: TopLevel(application, "filler", TITLE))
    print(f"application {application.name!r}, window {window.name!r}")

    # Qt's bridge sends only the events that some listener asked for, and it may miss a
    # request made while it is still joining the bus. So the value listener is asked for
    # first, then a text listener, until a text change made here is heard: the value
    # request, older, has then reached the program too.
    value_events = []
    text_events = []

    def OnValueChange(event):
        value_events.append(event.source.name)

    def OnTextChange(event):
        text_events.append(event.source.name)

    probe_name = "Puissance elementaliste, Terre"  # a result field; "Calculer" rewrites it
    probe = Named(window, probe_name)
    for attempt in range(5):
        pyatspi.Registry.registerEventListener(OnValueChange, "object:property-change:accessible-value")
        pyatspi.Registry.registerEventListener(OnTextChange, "object:text-changed")
        probe.queryEditableText().setTextContents(f"essai {attempt}")
        try:
            WaitFor("a text change event", lambda: probe_name in text_events, 2.0)
            break
        except TFailure:
            pyatspi.Registry.deregisterEventListener(OnValueChange, "object:property-change:accessible-value")
            pyatspi.Registry.deregisterEventListener(OnTextChange, "object:text-changed")
    else:
        raise TFailure("the program never sent the events asked for")
    print(f"events heard after {attempt + 1} request(s)")
    probe.queryEditableText().setTextContents("")

    # Every field, named by its group, row and column; only the rank is read-only.
    for name in FIELDS:
        field = Named(window, name, "text")
        read_only = field.getState().contains(pyatspi.STATE_READ_ONLY)
        Check(read_only == (name == "Rang de puissance magique brute"), f"{name!r}: read-only is {read_only}")
    for element in ELEMENTS:
        gauge = Named(window, f"Jauge {element}", "progress bar")
        value = gauge.queryValue()
        Check((value.minimumValue, value.maximumValue, value.currentValue) == (0, 100, 0),
              f"gauge {element}: {value.minimumValue}..{value.maximumValue}, {value.currentValue}")
    for caption in ["Calculer", "A propos", "Quitter"]:
        Named(window, caption, "push button")
    print(f"{len(FIELDS)} fields, {len(ELEMENTS)} gauges and 3 buttons named")

    # 0 in both boosted Sag and Int: the calculation fails and an alert opens. Where the
    # window never had the keyboard focus (weston's headless back end has no seat), the
    # boosted fields are still empty and the alert says so.
    Press(Named(window, "Calculer"))
    alert = WaitFor("the error box", lambda: TopLevel(application, "alert", "Puissance"))
    Named(alert, first_error, "label")
    print(f"alert {alert.name!r}: {first_error}")
    Press(Named(alert, "OK", "push button"))
    WaitFor("the error box to close", lambda: TopLevel(application, "alert", "Puissance") is None)

    # A calculation through the fields' editable text.
    for name, text in INPUTS.items():
        Check(Named(window, name).queryEditableText().setTextContents(text), f"{name!r} refused {text!r}")
    for name, text in INPUTS.items():
        Check(Text(Named(window, name)) == text, f"{name!r} shows {Text(Named(window, name))!r}")
    value_events.clear()
    Press(Named(window, "Calculer"))
    rank = Named(window, "Rang de puissance magique brute")
    WaitFor("the rank", lambda: Text(rank) == example.RANK)
    for element, power, percent in zip(ELEMENTS, POWERS, GAUGES):
        shown = Text(Named(window, f"Puissance elementaliste, {element}"))
        Check(shown == power, f"power {element}: {shown!r}, expected {power!r}")
        value = Named(window, f"Jauge {element}").queryValue().currentValue
        Check(value == percent, f"gauge {element}: {value}, expected {percent}")
    print(f"rank {example.RANK}, powers " + " ".join(POWERS) + ", gauges " + " ".join(map(str, GAUGES)))
    # Each gauge that moved tells the screen reader so.
    try:
        WaitFor("the gauges' value changes", lambda: set(value_events) >= {f"Jauge {e}" for e in ELEMENTS}, 5.0)
    except TFailure:
        raise TFailure(f"value changes announced only by {sorted(set(value_events))}")
    print(f"value changes announced by {len(set(value_events))} gauges")

    Press(Named(window, "Quitter"))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program")
    parser.add_argument("--session", choices=["x11", "wayland", "xwayland"], default="x11")
    args = parser.parse_args()
    server = None
    x_session = None
    process = None
    other = None
    runtime = tempfile.mkdtemp(prefix="puissance-atspi-")
    try:
        Check(os.environ.get("DBUS_SESSION_BUS_ADDRESS"), "no D-Bus session: run under dbus-run-session")
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", XDG_RUNTIME_DIR=runtime)
        for name in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"):
            env.pop(name, None)
        program_log = os.path.join(runtime, "program.log")
        if args.session == "x11":
            x_session = XSession(screen=(1024, 768))
            display = x_session.start()
            os.environ["DISPLAY"] = display
            env.update(DISPLAY=display, QT_QPA_PLATFORM="xcb")
        else:
            # As a Wayland desktop starts its programs: the platform is the program's choice.
            server, socket, display = StartWeston(runtime, args.session == "xwayland")
            env.update(WAYLAND_DISPLAY=socket, XDG_SESSION_TYPE="wayland", WAYLAND_DEBUG="client")
            if display:
                env["DISPLAY"] = display
            print(f"weston on {socket}" + (f", XWayland on {display}" if display else ", no X server"))
        with open(program_log, "wb") as log:
            process = subprocess.Popen([args.program], env=env, stdout=log, stderr=subprocess.STDOUT)
        if args.session == "wayland":
            titles = WaitUntil("a Wayland window", lambda: WaylandRequests(program_log, "set_title"))
            Check(titles == [f'"{TITLE}"'], f"Wayland windows titled {titles}")
            app_ids = WaylandRequests(program_log, "set_app_id")
            Check(app_ids == [f'"{APP_ID}"'], f"application id {app_ids}, expected {APP_ID!r}")
            print(f"Wayland window {titles[0]}, application id {app_ids[0]}")
        elif args.session == "xwayland":
            windows = WaitUntil("an X11 window on XWayland", lambda: X11Windows(display, process))
            wm_class = subprocess.run(["xprop", "-id", windows[0], "WM_CLASS"], env=dict(os.environ, DISPLAY=display),
                                      stdout=subprocess.PIPE, text=True).stdout
            Check(wm_class.strip().endswith(WM_CLASS), f"X11 window {wm_class.strip()}")
            Check(not WaylandRequests(program_log, "set_title"), "the program also opened a Wayland window")
            print(f"X11 window {windows[0]} on XWayland, {wm_class.strip()}")
            # The user's choice wins: Wayland when QT_QPA_PLATFORM says so.
            other_log = os.path.join(runtime, "chosen.log")
            with open(other_log, "wb") as log:
                other = subprocess.Popen([args.program], env=dict(env, QT_QPA_PLATFORM="wayland"), stdout=log,
                                         stderr=subprocess.STDOUT)
            app_ids = WaitUntil("a Wayland window when chosen", lambda: WaylandRequests(other_log, "set_app_id"))
            Check(app_ids == [f'"{APP_ID}"'], f"application id {app_ids}, expected {APP_ID!r}")
            Check(not X11Windows(display, other), "QT_QPA_PLATFORM=wayland still opened an X11 window")
            print(f"with QT_QPA_PLATFORM=wayland: a Wayland window, application id {app_ids[0]}")
            Stop(other)
        Run(EMPTY_FIELD_ERROR if args.session == "wayland" else FLOAT_ERROR)
        status = process.wait(timeout=10)
        Check(status == 0, f"the program ended with status {status}")
        print("the program ended with status 0")
    except TFailure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    except subprocess.TimeoutExpired:
        print("FAIL: the program did not end after Quitter", file=sys.stderr)
        return 1
    finally:
        Stop(other)
        Stop(process)
        Stop(server)
        if x_session:
            x_session.stop()
        shutil.rmtree(runtime, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
