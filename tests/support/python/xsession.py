"""One way to run the real program on a virtual X server, shared by the tests and
benchmarks that need a real display.

An XSession starts Xvfb (it picks a free display itself, -displayfd), can set the
X resources Qt reads (Xft.dpi through xrdb), can start openbox with the stock key
bindings or with a theme of the test's own, starts programs with a clean environment
that reaches that server, finds their windows, reads window properties, sends real
(XTEST) input through xdotool, reads the selections through xclip and grabs one
window by its id into a PNG. Every process it started is stopped on the way out:

    with XSession(screen=(1024, 768), dpi=144) as session:
        session.start_openbox(theme_dir=...)
        app = session.start_program([path])
        main = session.wait_window(app, title="...")
        session.grab(main, "main.png")

Every wait polls a condition under a time limit, and a session can be given an overall
deadline that bounds every wait, so that a hang fails a test instead of blocking it;
the failure type and the waiting come from testing.py, which knows no X. Only the
Python standard library is used; the X tools are Debian's (xvfb, x11-utils,
x11-xserver-utils, x11-apps, xdotool, xclip, openbox, imagemagick's convert).
"""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

from testing import ProgramEnded, TestFailure, leave_on_end_signals, stop, wait_for

# Variables that would take a program away from the session's X server, or change how
# Qt scales and places windows behind a test's back.
FOREIGN_VARIABLES = (
    "QT_QPA_PLATFORM", "QT_QPA_PLATFORMTHEME", "WAYLAND_DISPLAY", "QT_SCALE_FACTOR",
    "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING",
    "QT_FONT_DPI", "XAUTHORITY", "DESKTOP_STARTUP_ID", "XDG_CURRENT_DESKTOP", "XDG_SESSION_TYPE",
)

STOCK_OPENBOX_RC = "/etc/xdg/openbox/rc.xml"


def missing_tools(*extra):
    """The X tools this module needs (and `extra` ones) that are not on the PATH."""
    tools = ["Xvfb", "xdpyinfo", "xrdb", "xdotool", "xclip", "xprop", "xwininfo", "xwd", "convert", *extra]
    return [tool for tool in tools if shutil.which(tool) is None]


def have_tools(*extra):
    """Whether every tool is there; prints the failure when one is missing."""
    missing = missing_tools(*extra)
    if missing:
        print(f"FAIL: missing tools: {' '.join(missing)}", flush=True)
    return not missing


class XSession:
    """A virtual X server and everything started on it."""

    def __init__(self, screen=(1024, 768), dpi=None, workdir=None, deadline=None, server_args=()):
        self.screen = screen
        self.server_args = tuple(server_args)  # further Xvfb options, such as "-br"
        self.dpi = dpi
        self.deadline = deadline  # time.monotonic() value that bounds every wait, or None
        self.own_workdir = workdir is None
        self.workdir = workdir or tempfile.mkdtemp(prefix="puissance-x-")
        self.children = []  # every process started here, in start order
        self.display = None
        self.env = None
        self.wm = "none"
        self.sentinel_count = 0

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *_):
        self.stop()

    # ------------------------------------------------------------ processes

    def remaining(self):
        return None if self.deadline is None else self.deadline - time.monotonic()

    def wait_for(self, predicate, timeout, what, interval=0.05):
        return wait_for(predicate, timeout, what, interval, self.deadline)

    def spawn(self, args, log_name=None, env=None, **kwargs):
        """Starts a process in the background; its output goes to `log_name` in the work
        directory, or nowhere. It is stopped by stop()."""
        if log_name:
            log = open(self.log_path(log_name), "wb")
            kwargs.setdefault("stdout", log)
            kwargs.setdefault("stderr", subprocess.STDOUT)
        else:
            kwargs.setdefault("stdout", subprocess.DEVNULL)
            kwargs.setdefault("stderr", subprocess.DEVNULL)
        kwargs.setdefault("stdin", subprocess.DEVNULL)
        process = subprocess.Popen(args, env=env if env is not None else self.env, **kwargs)
        if log_name:
            log.close()
        self.children.append(process)
        return process

    def run(self, *args, timeout=10, check=True, input_text=None):
        """Runs a command on the session's display to completion; returns its output as text."""
        remaining = self.remaining()
        if remaining is not None:
            timeout = min(timeout, max(remaining, 1.0))
        try:
            result = subprocess.run(
                list(args), env=self.env, input=input_text.encode() if input_text is not None else None,
                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
        except subprocess.TimeoutExpired:
            raise TestFailure(f"command timed out: {' '.join(args)}") from None
        if check and result.returncode != 0:
            raise TestFailure(f"command failed ({result.returncode}): {' '.join(args)}: "
                              f"{result.stderr.decode(errors='replace').strip()}")
        return result.stdout.decode("utf-8", errors="replace")

    def log_path(self, name):
        return os.path.join(self.workdir, name)

    def log(self, name):
        try:
            with open(self.log_path(name), "rb") as log:
                return log.read().decode(errors="replace").strip()
        except OSError:
            return ""

    def stop_process(self, process):
        """Stops a process started here (stop()); returns its exit code."""
        code = stop(process)
        if process in self.children:
            self.children.remove(process)
        return code

    def wait_exit_zero(self, process, timeout=10):
        """Waits for a process started here to end by itself, with exit code 0."""
        try:
            remaining = self.remaining()
            code = process.wait(timeout=timeout if remaining is None else min(timeout, max(remaining, 1)))
        except subprocess.TimeoutExpired:
            raise TestFailure(f"the program did not end within {timeout:g} s") from None
        if process in self.children:
            self.children.remove(process)
        if code != 0:
            raise TestFailure(f"the program ended with exit code {code}, expected 0")

    def stop(self):
        """Stops every process started here, the newest first: asks, then kills after 3 s."""
        running = [process for process in reversed(self.children) if process.poll() is None]
        for process in running:
            process.terminate()
        limit = time.monotonic() + 3
        for process in running:
            try:
                process.wait(timeout=max(limit - time.monotonic(), 0.01))
            except subprocess.TimeoutExpired:
                process.kill()
        for process in running:
            try:
                process.wait(timeout=2)
            except subprocess.TimeoutExpired:
                print(f"warning: process {process.pid} would not end", flush=True)
        self.children.clear()
        if self.own_workdir:
            shutil.rmtree(self.workdir, ignore_errors=True)

    # ------------------------------------------------------ X server, resources, WM

    def start(self):
        """Starts Xvfb on a display it chooses itself and prepares the environment.

        -noreset: without it the server resets when its last client leaves, which clears
        the X resources set before the program connects."""
        read_end, write_end = os.pipe()
        width, height = self.screen
        try:
            # Kept among the session's processes, which stop() ends.
            self.spawn(["Xvfb", "-displayfd", str(write_end), "-noreset", "-nolisten", "tcp",
                        "-screen", "0", f"{width}x{height}x24", *self.server_args],
                       log_name="xvfb.log", env=os.environ.copy(), pass_fds=(write_end,))
        finally:
            os.close(write_end)
        number = b""
        try:
            limit = time.monotonic() + 15
            while not number.endswith(b"\n"):
                if time.monotonic() > limit:
                    raise TestFailure("Xvfb did not report its display within 15 s")
                chunk = os.read(read_end, 16)
                if not chunk:
                    raise TestFailure(f"Xvfb ended without a display: {self.log('xvfb.log')}")
                number += chunk
        finally:
            os.close(read_end)
        self.display = ":" + number.decode().strip()
        self.env = self.program_environment()
        if self.dpi is not None:
            self.set_resources({"Xft.dpi": self.dpi})
        return self.display

    def program_environment(self):
        env = os.environ.copy()
        for name in FOREIGN_VARIABLES:
            env.pop(name, None)
        env["DISPLAY"] = self.display
        runtime = os.path.join(self.workdir, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env["XDG_RUNTIME_DIR"] = runtime
        env["LC_ALL"] = "C.UTF-8"
        return env

    def set_resources(self, resources):
        """Merges X resources (name: value) into the server's RESOURCE_MANAGER property,
        which Qt reads at start-up (Xft.dpi gives the screen's logical density)."""
        text = "".join(f"{name}: {value}\n" for name, value in resources.items())
        self.run("xrdb", "-merge", "-nocpp", input_text=text)

    def start_openbox(self, theme_dir=None, config_file=None):
        """Starts openbox; waits until it manages the screen.

        `config_file` replaces the stock rc.xml (used whatever $HOME holds, so the key
        bindings are the stock ones). `theme_dir` is a theme of the test's own, a folder
        holding openbox-3/themerc: it is made the theme of a copy of the configuration."""
        config = config_file or (STOCK_OPENBOX_RC if os.path.exists(STOCK_OPENBOX_RC) else None)
        env = dict(self.env)
        if theme_dir:
            name = "xsession-" + os.path.basename(os.path.normpath(theme_dir))
            data_home = os.path.join(self.workdir, "openbox-data")
            os.makedirs(os.path.join(data_home, "themes"), exist_ok=True)
            link = os.path.join(data_home, "themes", name)
            if not os.path.exists(link):
                os.symlink(os.path.abspath(theme_dir), link)
            env["XDG_DATA_HOME"] = data_home
            if config is None:
                raise TestFailure(f"a theme of its own needs openbox's configuration, and {STOCK_OPENBOX_RC} "
                                  "is missing")
            with open(config) as stock:
                text = stock.read()
            text, count = re.subn(r"(<theme>\s*<name>)[^<]*(</name>)", rf"\g<1>{name}\g<2>", text, count=1)
            if count != 1:
                raise TestFailure(f"no theme name in {config}")
            config = os.path.join(self.workdir, "openbox-rc.xml")
            with open(config, "w") as copy:
                copy.write(text)
        args = ["openbox", "--sm-disable"] + (["--config-file", config] if config else [])
        wm = self.spawn(args, log_name="openbox.log", env=env)

        def running():
            if wm.poll() is not None:
                raise TestFailure(f"openbox ended with code {wm.returncode}: {self.log('openbox.log')}")
            check = re.search(r"window id # (0x[0-9a-f]+)",
                              self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False))
            if not check:
                return False
            return "Openbox" in self.run("xprop", "-id", check.group(1), "_NET_WM_NAME", check=False)

        self.wait_for(running, 10, "openbox to manage the screen")
        self.wm = "openbox"
        return wm

    # ------------------------------------------------------------------ programs

    def start_program(self, args, env=None, log_name="program.log", cwd=None, **popen_options):
        """Starts a program on the display; `env` holds variables added to (or, with the
        value None, removed from) the session's environment. Further options go to
        subprocess.Popen (preexec_fn...)."""
        environment = dict(self.env)
        for name, value in (env or {}).items():
            if value is None:
                environment.pop(name, None)
            else:
                environment[name] = value
        return self.spawn(list(args), log_name=log_name, env=environment, cwd=cwd or self.workdir, **popen_options)

    @staticmethod
    def assert_alive(process):
        if process.poll() is not None:
            raise ProgramEnded(f"the program ended unexpectedly with exit code {process.returncode}")

    # ------------------------------------------------------------------ windows

    def prop(self, window, name):
        """A window property's value as xprop prints it, or None when it is not set."""
        out = self.run("xprop", "-id", str(window), "-notype", name, check=False)
        match = re.match(re.escape(name) + r"\s*(?:=|:)\s*(.*)", out.strip(), re.S)
        if not match or "not found" in match.group(1) or "no such atom" in match.group(1):
            return None
        return match.group(1).strip()

    def title(self, window):
        value = self.prop(window, "_NET_WM_NAME") or self.prop(window, "WM_NAME")
        if value is None:
            return None
        match = re.fullmatch(r'"(.*)"', value, re.S)
        return match.group(1) if match else value

    def window_class(self, window):
        """WM_CLASS as a tuple (instance, class), or () when it is not set."""
        return tuple(re.findall(r'"([^"]*)"', self.prop(window, "WM_CLASS") or ""))

    def transient_for(self, window):
        value = self.prop(window, "WM_TRANSIENT_FOR")
        match = re.search(r"(0x[0-9a-f]+)", value or "")
        return int(match.group(1), 16) if match else None

    def info(self, window):
        """xwininfo's view of a window: absolute position, size, map state; None if gone."""
        out = self.run("xwininfo", "-id", str(window), check=False)
        if "Absolute upper-left X" not in out:
            return None

        def field(label):
            return re.search(re.escape(label) + r":\s*(\S+)", out).group(1)

        return {
            "x": int(field("Absolute upper-left X")), "y": int(field("Absolute upper-left Y")),
            "width": int(field("Width")), "height": int(field("Height")),
            "viewable": field("Map State") == "IsViewable",
        }

    def viewable(self, window):
        info = self.info(window)
        return bool(info and info["viewable"])

    def frame(self, window):
        """The top-level ancestor of a window: the window manager's frame, or the window."""
        current = int(window)
        for _ in range(10):
            out = self.run("xwininfo", "-tree", "-id", str(current))
            if re.search(r"Parent window id: 0x[0-9a-f]+ \(the root window\)", out):
                return current
            parent = re.search(r"Parent window id: (0x[0-9a-f]+)", out)
            if not parent:
                raise TestFailure(f"cannot read the parent of window {current}")
            current = int(parent.group(1), 16)
        raise TestFailure(f"window {window} is nested too deeply")

    def outer_rect(self, window):
        """(x, y, width, height) of the window's frame, or of the window without one."""
        info = self.info(self.frame(window))
        if info is None:
            raise TestFailure(f"window {window} has no frame")
        return (info["x"], info["y"], info["width"], info["height"])

    def windows(self, process, title=None, wm_class=None):
        """Viewable windows of a process (by _NET_WM_PID), optionally with exactly this
        title and this WM_CLASS class."""
        # --all: xdotool otherwise matches windows meeting any one of the conditions.
        query = ["xdotool", "search", "--all", "--onlyvisible", "--pid", str(process.pid)]
        if title is not None:
            query += ["--name", "^" + re.escape(title) + "$"]
        found = []
        for line in self.run(*query, check=False).split():
            window = int(line)
            if title is not None and self.title(window) != title:
                continue
            if wm_class is not None and self.window_class(window)[1:] != (wm_class,):
                continue
            found.append(window)
        return found

    def wait_window(self, process, title=None, wm_class=None, timeout=10, exclude=()):
        """Waits until the process shows exactly one such window (not in `exclude`)."""
        def probe():
            self.assert_alive(process)
            found = [w for w in self.windows(process, title, wm_class) if w not in exclude]
            return found[0] if len(found) == 1 else None

        described = f'a window titled "{title}"' if title is not None else "a window"
        return self.wait_for(probe, timeout, f"{described} of process {process.pid}")

    def focused_window(self):
        out = self.run("xdotool", "getwindowfocus", check=False).strip()
        return int(out) if out.isdigit() else None

    def wait_focus(self, window, what, timeout=10):
        self.wait_for(lambda: self.focused_window() == window, timeout,
                      lambda: f"the keyboard focus to reach {what} (it is on window {self.focused_window()})")

    def grab(self, window, path):
        """Saves one window's own pixels (xwd -id) as a PNG; returns (width, height)."""
        dump = path + ".xwd"
        with open(dump, "wb") as out:
            remaining = self.remaining()
            result = subprocess.run(["xwd", "-silent", "-id", str(window)], env=self.env, stdout=out,
                                    stderr=subprocess.PIPE,
                                    timeout=15 if remaining is None else min(15, max(remaining, 1.0)))
        if result.returncode != 0:
            raise TestFailure(f"xwd could not grab window {window}: {result.stderr.decode(errors='replace')}")
        try:
            self.run("convert", "xwd:" + dump, "png:" + path, timeout=20)
        finally:
            os.remove(dump)
        size = self.run("identify", "-format", "%w %h", path, timeout=10).split()
        return int(size[0]), int(size[1])

    # -------------------------------------------------------------------- input

    def key(self, *keys):
        """Presses keys as real (XTEST) key events, in the focused window."""
        self.run("xdotool", "key", "--clearmodifiers", "--delay", "15", *keys)

    def type_text(self, text):
        self.run("xdotool", "type", "--delay", "15", text)

    def click(self, window, x, y, repeat=1, button=1):
        """Clicks at (x, y) in a window's coordinates."""
        self.run("xdotool", "mousemove", "--window", str(window), str(x), str(y))
        self.run("xdotool", "click", "--repeat", str(repeat), "--delay", "60", str(button))

    def activate(self, window):
        """Asks the window manager to activate a window (_NET_ACTIVE_WINDOW)."""
        self.run("xdotool", "windowactivate", "--sync", str(window), timeout=10)

    # ---------------------------------------------------------------- selections

    def copy(self, what, action, selection="clipboard", timeout=5):
        """Runs `action` (Ctrl+C, a triple click...) and returns what the program put on
        the selection.

        A sentinel owned by a foreground xclip is put on the selection first; xclip ends
        when the program takes the selection over, which tells that the copy happened."""
        self.sentinel_count += 1
        sentinel = f"xsession-sentinel-{self.sentinel_count}"
        holder = self.spawn(["xclip", "-quiet", "-selection", selection, "-i"], stdin=subprocess.PIPE)
        holder.stdin.write(sentinel.encode())
        holder.stdin.close()
        try:
            self.wait_for(lambda: self.read_selection(selection) == sentinel, 5,
                          f"xclip to own the {selection} selection")
            action()
            self.wait_for(lambda: holder.poll() is not None, timeout,
                          f"the program to copy {what} (nothing was selected, or the focus is elsewhere)")
        finally:
            self.stop_process(holder)
        return self.wait_for(lambda: self.read_selection_changed(selection, sentinel), 5,
                             f"the {selection} selection to hold {what}")[0]

    def read_selection(self, selection="clipboard"):
        return self.run("xclip", "-o", "-selection", selection, "-t", "UTF8_STRING", check=False, timeout=5)

    def read_selection_changed(self, selection, sentinel):
        text = self.read_selection(selection)
        return None if text == sentinel else (text,)


def serve():
    """For shell scripts: starts a session, writes its display name (":N") as one line on
    standard output once the server is ready, and keeps it until SIGTERM, SIGHUP or SIGINT;
    then stops it and everything it started."""
    leave_on_end_signals()
    with XSession() as session:
        print(session.display, flush=True)
        while True:
            signal.pause()


if __name__ == "__main__":
    import sys

    if sys.argv[1:] != ["serve"]:
        sys.exit("usage: xsession.py serve")
    serve()
