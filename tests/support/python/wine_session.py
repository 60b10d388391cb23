"""The Windows program under wine on a virtual X server: what the Windows end-to-end, DPI
and start-up scripts share.

A WineSession is an XSession (tests/support/python/xsession.py) with a wine prefix of its own: a copy of
the build's prefix (scripts/wine-run.sh names and makes it), its files
hard-linked and its registry copied, so that its wine server, started on this session's
display, and its registry (the dots per inch) belong to this run alone and parallel runs
are not disturbed. Programs run through scripts/wine-run.sh with WINEPREFIX set to the
copy. The windows are read from inside wine by WinProbe.exe (tests/win/e2e/WinProbe.cpp),
as an automation client reads them: captions, texts, places, the focus and an edit
field's selection. Input is real X input (xdotool), as in the Linux scripts.

    with WineSession(probe=..., deadline=...) as session:
        app = session.start_wine([exe])
        state = session.wait_probe(MAIN_TITLE)
        session.click_at(*session.centre(state.control(row)))
"""

import json
import os
import shutil
import subprocess
import time

from testing import TestFailure
from xsession import XSession

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
WINE_RUN = os.path.join(ROOT, "scripts", "wine-run.sh")
WINE = "/usr/lib/wine/wine64" if os.access("/usr/lib/wine/wine64", os.X_OK) else shutil.which("wine64")
WINESERVER = os.path.join(os.path.dirname(WINE or "/usr/lib/wine/wine64"), "wineserver")


def shared_prefix():
    """The build's prefix, as scripts/wine-run.sh, which alone names it, says."""
    return subprocess.run([WINE_RUN, "--prefix"], capture_output=True, text=True, check=True).stdout.strip()


def copy_prefix(source, target):
    """A prefix of its own: drive_c's files hard-linked (wine replaces, never rewrites,
    them), the registry files copied (the wine server rewrites them)."""
    if os.path.exists(target):
        shutil.rmtree(target)
    subprocess.run(["cp", "-al", source, target], check=True)
    for name in os.listdir(target):
        if name.endswith(".reg"):
            path = os.path.join(target, name)
            os.remove(path)
            shutil.copy2(os.path.join(source, name), path)


class ProbeState:
    """One reading of WinProbe: the program's top-level windows and the focus."""

    def __init__(self, data):
        self.data = data
        self.windows = data["windows"]
        self.main = next(w for w in self.windows if w["hwnd"] == data["main"])
        self.focus = data.get("focus", 0)
        self.active = data.get("active", 0)
        self.selection = tuple(data["selection"]) if "selection" in data else None

    def window(self, caption, exclude=()):
        found = [w for w in self.windows if w["caption"] == caption and w["visible"] and w["hwnd"] not in exclude]
        return found[0] if found else None

    def control(self, rect, kind=None, window=None, scale=1.0):
        """The child of `window` (the main window) whose centre is inside `rect` (x, y,
        width, height at 96 dpi, multiplied by `scale`), of class `kind` when given."""
        x, y, width, height = (round(v * scale) for v in rect)
        for child in (window or self.main)["children"]:
            if kind and child["class"].lower() != kind.lower():
                continue
            cx, cy = child["rect"][0] + child["rect"][2] / 2, child["rect"][1] + child["rect"][3] / 2
            if x <= cx <= x + width and y <= cy <= y + height:
                return child
        raise TestFailure(f"no {kind or 'control'} at {(x, y, width, height)} in window "
                          f"{(window or self.main)['caption']!r}")

    def by_id(self, window, control_id):
        for child in window["children"]:
            if child["id"] == control_id:
                return child
        return None


class WineSession(XSession):
    """An X session whose wine prefix and wine server are its own."""

    def __init__(self, probe, deadline=None, screen=(1024, 768), server_args=(), prefix_source=None):
        super().__init__(screen=screen, deadline=deadline, server_args=server_args)
        self.probe_exe = probe
        self.prefix_source = prefix_source or shared_prefix()
        self.prefix = None

    def start(self):
        display = super().start()
        # The build's prefix, made once under its lock by the wrapper.
        if not os.path.exists(os.path.join(self.prefix_source, ".made")):
            subprocess.run([WINE_RUN, self.probe_exe], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       stdin=subprocess.DEVNULL, env=dict(os.environ, WINEPREFIX=self.prefix_source),
                           timeout=180)
        self.prefix = os.path.join(self.workdir, "wineprefix")
        copy_prefix(self.prefix_source, self.prefix)
        self.env["WINEPREFIX"] = self.prefix
        self.env["WINEDEBUG"] = "-all"
        self.env["WINEDLLOVERRIDES"] = "mscoree,mshtml="
        return display

    def stop(self):
        if self.prefix:
            subprocess.run([WINESERVER, "-k"], env=dict(self.env), stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=20)
        super().stop()

    # ---------------------------------------------------------------- wine

    def wine_server_start(self):
        """Starts this prefix's wine server and its services on this display, so that
        nothing later measures them; the desktop process starts with them, on this display."""
        self.wine(["wineboot"], timeout=120)
        self.wine([self.probe_exe, "-"], timeout=120)

    def wine(self, args, timeout=60):
        """Runs a Windows program to its end through the wrapper; returns (exit code,
        output). The output goes through a file: wine's services and desktop process,
        started by whichever program needs them first, keep its standard output open."""
        with open(self.log_path("wine-output.txt"), "w+b") as out:
            remaining = self.remaining()
            if remaining is not None:
                timeout = min(timeout, max(remaining, 1.0))
            try:
                code = subprocess.run([WINE_RUN, *args], env=self.env, stdin=subprocess.DEVNULL, stdout=out,
                                      stderr=subprocess.DEVNULL, timeout=timeout).returncode
            except subprocess.TimeoutExpired:
                raise TestFailure(f"timed out: {' '.join(args)}") from None
            out.seek(0)
            return code, out.read().decode("utf-8", errors="replace")

    def restart_wine_server(self):
        subprocess.run([WINESERVER, "-k"], env=dict(self.env), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=20)
        subprocess.run([WINESERVER, "-w"], env=dict(self.env), timeout=30)

    def set_dpi(self, dpi):
        """wine's dots per inch (HKCU\\Control Panel\\Desktop LogPixels), in force once the
        wine server has restarted."""
        self.reg_add(r"HKCU\Control Panel\Desktop", "LogPixels", str(dpi), "REG_DWORD")
        self.restart_wine_server()

    def reg_add(self, key, name, value, kind="REG_SZ"):
        code, _ = self.wine(["reg", "add", key, "/v", name, "/t", kind, "/d", value, "/f"], timeout=120)
        if code != 0:
            raise TestFailure(f"reg add {key} {name} failed ({code})")

    def start_wine(self, args, log_name="program.log"):
        """Starts a Windows program (and its arguments) through the wrapper."""
        return self.start_program([WINE_RUN, *args], log_name=log_name)

    def probe(self, caption):
        """The program's windows as WinProbe reads them, or None when no window has the
        caption."""
        _, out = self.wine([self.probe_exe, caption], timeout=60)
        try:
            data = json.loads(out)
        except ValueError:
            return None
        return ProbeState(data) if data.get("windows") else None

    def wait_probe(self, caption, condition=lambda state: True, timeout=15, what=None):
        def probe():
            state = self.probe(caption)
            return state if state is not None and condition(state) else None

        return self.wait_for(probe, timeout, what or f"a window captioned {caption!r}", interval=0.1)

    def x_window(self, caption, timeout=15):
        """The X window of a wine window with this caption (the newest one)."""
        pattern = "^" + "".join("\\" + c if c in ".^$*+?()[]{}|\\" else c for c in caption) + "$"

        def find():
            found = self.run("xdotool", "search", "--onlyvisible", "--name", pattern, check=False).split()
            return int(found[-1]) if found else None

        return self.wait_for(find, timeout, f"an X window named {caption!r}")

    # ---------------------------------------------------------------- input

    def click_at(self, x, y, origin=(0, 0), repeat=1):
        """Clicks at a point of wine's screen (a window's client place plus a control's);
        `origin` is where wine's screen starts on the X screen (a virtual desktop's place)."""
        self.run("xdotool", "mousemove", "--sync", str(origin[0] + x), str(origin[1] + y))
        self.run("xdotool", "click", "--repeat", str(repeat), "--delay", "60", "1")

    @staticmethod
    def centre(window, child):
        """The screen point at the middle of a child window."""
        x, y, width, height = child["rect"]
        return window["client"][0] + x + width // 2, window["client"][1] + y + height // 2


def wait_exit(process, timeout, deadline=None):
    """The exit code of a process that should end by itself within `timeout` s."""
    if deadline is not None:
        timeout = min(timeout, max(deadline - time.monotonic(), 1))
    try:
        return process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        raise TestFailure(f"the program did not end within {timeout:.0f} s") from None
