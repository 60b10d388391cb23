"""Debian's WebKitGTK (MiniBrowser under WebKitWebDriver) driven over classic W3C
WebDriver the way a person uses a page: real key presses and mouse clicks through the
actions API, controls found by the role and label WebKit computes, and screenshots for
the pixels. The same interface as devtools.py's Chromium:

    with WebKit(viewport=(800, 600), scheme="dark") as browser:
        page = browser.new_page()
        page.open("file:///.../puissance.html")
        page.press("Tab")
        page.type_text("420")
        page.check_faults()

Each WebKit has an X server of its own (Xvfb, no window manager: xsession.py), a
WebKitWebDriver on a free loopback port and one MiniBrowser it starts, with a new
profile (XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME and HOME in a folder removed on
the way out), a proxy on a closed loopback port for every host but the loopback, and
--dark-mode for the dark scheme. Only the standard library is used, and the X tools
xsession.py names (xdotool gives each window the keyboard focus: without a window
manager nobody else does, and document.hasFocus() would stay false).

What the page reports, and what is missed. MiniBrowser under automation writes no
console output, and classic WebDriver has neither console events nor a script run
before the page's own, so the faults come from two places:
  - a recorder put into the page by open() and new_page(url) as soon as the document
    is complete, before window.puissanceReady is awaited: uncaught exceptions (the
    window's `error` event), unhandled promise rejections, resources that failed to
    load (`error` events of elements), `securitypolicyviolation` events, and calls of
    console.error, console.warn and a failing console.assert (the console's methods are
    wrapped, which the page could see). It catches what happens from then on, in that
    document: not what happened while the page loaded, nor the engine's own console
    messages, nor anything in a document the page navigates to by itself (check_faults
    puts the recorder back there and adds a note). In a page from disk WebKit gives the
    listener no text of an uncaught exception ("Script error."): the console load has it;
  - a console load: the same address opened at the same time in a MiniBrowser without
    automation, on an X server of its own (its window would take the page's focus),
    with a profile of its own, the same options and
    --enable-write-console-messages-to-stdout=true, whose console lines (on its stderr)
    of level WARN or ERROR become faults until CONSOLE_SETTLE seconds after its window
    shows the page's title: the page's exceptions, console calls and the engine's own
    messages (an unknown Content-Security-Policy directive, a blocked load) while it
    loads and starts, with no input. open() waits for it to settle; a console load
    that never shows the page's title (a file address with a query, which MiniBrowser
    does not open from its command line; a site whose server has stopped, which only
    the page's own service worker serves) leaves a note that its faults were not seen. A file:// page's console load is made once
    per run for the same file unchanged; an http:// address is loaded each time, so its
    server sees that load's requests as well.
So a console message of the engine's own after the page has started (a warning it
prints about an edit, say) is not caught.

What WebDriver does not have:
  - `requests` stays empty: WebDriver tells no request the page makes (a test that
    needs them should read what its loopback server saw);
  - no touch input (WebKitGTK has no touch emulation): tap() and set_viewport(touch=True)
    raise Unsupported;
  - the device pixel ratio is the display's scale, fixed when the browser starts:
    WebKit(ratio=2) starts MiniBrowser with GDK_SCALE=2 (an integer ratio only); a
    set_viewport() that asks for another ratio raises Unsupported;
  - insert_text() is document.execCommand('insertText') in the page, one edit with an
    `input` event of type insertText as an input method makes, but no composition
    events and no key events;
  - the clipboard: MiniBrowser is started with --javascript-can-access-clipboard=true
    (a setting of the whole browser), so navigator.clipboard works from the start and
    grant_clipboard() has nothing left to do;
  - undo: WebKitGTK leaves Ctrl+Z to the browser's menu, which MiniBrowser lacks;
    shortcut("z") presses the keys, then runs the editor's Undo (see shortcut());
  - new_page(url): WebDriver's new window starts at about:blank, which stays in its
    history; the window is opened by window.open() in the page commands went to last
    instead, so that the address is its only history entry and the page may close it,
    which MiniBrowser allows without a click with
    --javascript-can-open-windows-automatically=true (pop-ups are not blocked);
  - accessibility: WebKitWebDriver tells each element's computed role and label, and
    nothing of the values of a range (ax_properties raises Unsupported). It gives a role
    and a label to elements that are inert, aria-hidden or behind a modal dialog as to
    any other (only an element that is not rendered has none): ax_nodes leaves those out
    itself, by a check in the page (inside [inert] or [aria-hidden=true], not visible by
    Element.checkVisibility, or outside the open modal dialog);
  - a page with scripts off (new_page(scripts=False)) is a window of a second
    MiniBrowser started with --enable-javascript-markup=false, whose WebDriver scripts
    still run.
"""

import base64
import json
import os
import re
import socket
import subprocess
import threading
import time
import urllib.error
import urllib.request

from browser import BrowserBase, PageBase
from devtools import NAMED_KEYS, Fault, key_of_character
from testing import Picture, TestFailure, Unsupported, wait_for
from xsession import XSession

DRIVER = "/usr/bin/WebKitWebDriver"
MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"
VIEWPORT = (800, 600)
COMMAND_TIMEOUT = 30.0  # seconds for one WebDriver command
CONSOLE_SETTLE = 1.0  # seconds a console load is given to start the page once it shows it
CONSOLE_LIMIT = 5.0  # seconds a console load may take to show the page (about 1 s on a busy machine)
ELEMENT = "element-6066-11e4-a52e-4f735466cecf"  # the key of an element reference

OFFLINE = ("--proxy=http://127.0.0.1:9", "--ignore-host=127.0.0.1", "--ignore-host=localhost")

# MiniBrowser's toolbar (its address entry and buttons) keeps the window at least 447
# pixels wide; without their minimum widths and side padding it goes down to about 305,
# so that viewports of 390 and 320 pixels are real ones.
TOOLBAR_STYLE = """entry, button {
  min-width: 0;
  padding-left: 0;
  padding-right: 0;
}
"""

# The WebDriver code points of the keys without a character, by the names of devtools.py.
KEYS = {
    "Tab": "\ue004", "Enter": "\ue007", "Space": "\ue00d", "Escape": "\ue00c", "Backspace": "\ue003",
    "Delete": "\ue017", "Home": "\ue011", "End": "\ue010", "ArrowLeft": "\ue012", "ArrowRight": "\ue014",
}
assert set(KEYS) == set(NAMED_KEYS), "the same key names as devtools.py"
MODIFIER_KEYS = {"Shift": "\ue008", "Control": "\ue009", "Alt": "\ue00a", "Meta": "\ue03d"}

# The recorder of the page's faults (see the module's docstring), put into a document
# once; the faults wait in a property of the window until check_faults() takes them.
RECORDER_NAME = "puissanceTestFaults"
RECORDER = f"""
if (window.{RECORDER_NAME}) return false;
const faults = window.{RECORDER_NAME} = [];
const text = value => {{
  if (value instanceof Error) {{
    const where = (value.stack || '').split('\\n').find(line => line.includes(':'));
    return String(value) + (where ? ' at ' + where : '');
  }}
  if (value !== null && typeof value === 'object') {{ try {{ return JSON.stringify(value); }} catch (e) {{}} }}
  return String(value);
}};
addEventListener('error', event => {{
  if (event.target === window || event.target === document)
    faults.push(`uncaught exception: ${{event.error != null ? text(event.error) : event.message}}` +
                (event.filename ? ` (${{event.filename}}:${{event.lineno}})` : ''));
  else
    faults.push(`failed to load: <${{event.target.localName}}> ${{event.target.src || event.target.href || ''}}`);
}}, true);
addEventListener('unhandledrejection', event => faults.push(`unhandled rejection: ${{text(event.reason)}}`));
document.addEventListener('securitypolicyviolation', event => faults.push('securitypolicyviolation: ' +
  JSON.stringify({{directive: event.violatedDirective, blocked: event.blockedURI, sample: event.sample,
                  source: event.sourceFile, line: event.lineNumber}})));
for (const level of ['error', 'warn']) {{
  const original = console[level];
  console[level] = function (...args) {{
    faults.push(`console.${{level}}: ${{args.map(text).join(' ')}}`);
    return original.apply(this, args);
  }};
}}
const assert = console.assert;
console.assert = function (condition, ...args) {{
  if (!condition) faults.push(`console.assert: ${{args.map(text).join(' ')}}`);
  return assert.apply(this, [condition, ...args]);
}};
return true;
"""

# The elements that can have a role, by role: those with a role attribute, and these
# (a role not listed here looks at every element). WebKit decides among them.
IMPLICIT_ROLES = {
    "button": "button, input, summary",
    "textbox": "input, textarea, [contenteditable]",
    "searchbox": "input",
    "spinbutton": "input",
    "checkbox": "input",
    "radio": "input",
    "slider": "input",
    "combobox": "input, select",
    "listbox": "select, datalist",
    "progressbar": "progress",
    "meter": "meter",
    "dialog": "dialog",
    "alertdialog": "dialog",
    "group": "fieldset, details, optgroup, address, hgroup",
    "link": "a, area",
    "heading": "h1, h2, h3, h4, h5, h6",
    "img": "img, svg, picture, input",
    "list": "ul, ol, menu",
    "listitem": "li",
    "form": "form",
}

# The elements that may have that role and are in the accessibility tree by the rules of
# inert, aria-hidden, rendering and modal dialogs: [element, id] pairs.
CANDIDATES = """
const [selector] = arguments;
const modals = [...document.querySelectorAll('dialog')].filter(dialog => dialog.matches(':modal'));
const modal = modals[modals.length - 1];
const exposed = element => !element.closest('[inert], [aria-hidden="true"]')
  && (!modal || modal.contains(element))
  && element.checkVisibility({visibilityProperty: true});
return [...document.querySelectorAll(selector)].filter(exposed).map(element => [element, element.id]);
"""


def free_port():
    """A loopback TCP port nobody listens on now."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Driver:
    """One WebKitWebDriver, its session and the MiniBrowser it started with `args`."""

    def __init__(self, xsession, env, args, log_name):
        self.xsession = xsession
        self.port = free_port()
        self.process = xsession.start_program([DRIVER, f"--port={self.port}"], env=env, log_name=log_name)
        self.log_name = log_name
        self.base = f"http://127.0.0.1:{self.port}"
        self.session = None
        self.script_timeout = None
        wait_for(self.ready, 10, lambda: f"WebKitWebDriver to listen: {xsession.log(log_name)[-500:]}")
        capabilities = {"webkitgtk:browserOptions": {"binary": MINIBROWSER, "args": list(args)}}
        reply = self.command("POST", "/session", {"capabilities": {"alwaysMatch": capabilities}}, session=False)
        self.session = reply["sessionId"]
        self.version = reply["capabilities"].get("browserVersion", "")
        self.current = self.command("GET", "/window")  # the window commands go to
        self.first_window = self.current  # the window MiniBrowser opened with, no page's yet
        self.set_script_timeout(COMMAND_TIMEOUT)
        self.browser_pid = self.minibrowser_pid()
        self.claimed = set()  # the X windows of pages

    def ready(self):
        if self.process.poll() is not None:
            raise TestFailure(f"WebKitWebDriver ended: {self.xsession.log(self.log_name)[-500:]}")
        try:
            with urllib.request.urlopen(self.base + "/status", timeout=1) as reply:
                return json.loads(reply.read())["value"].get("ready")
        except OSError:
            return False

    def command(self, method, path, body=None, timeout=COMMAND_TIMEOUT, session=True):
        """The value of one WebDriver command; `path` follows /session/{id} unless
        `session` is false. A WebDriver error raises TestFailure with its message."""
        url = self.base + (f"/session/{self.session}" if session else "") + path
        data = None if body is None and method == "GET" else json.dumps(body or {}).encode()
        request = urllib.request.Request(url, data=data, method=method,
                                         headers={"Content-Type": "application/json; charset=utf-8"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as reply:
                return json.loads(reply.read())["value"]
        except urllib.error.HTTPError as error:
            try:
                value = json.loads(error.read())["value"]
                detail = f"{value.get('error')}: {value.get('message')}"
            except (ValueError, KeyError, AttributeError):
                detail = str(error)
            raise WebDriverError(f"{method} {path} failed: {detail}"[:600], detail) from None
        except (OSError, ValueError) as error:
            raise TestFailure(f"no answer from WebKitWebDriver to {method} {path}: {error}") from None

    def set_script_timeout(self, seconds):
        if seconds != self.script_timeout:
            self.command("POST", "/timeouts", {"script": int(seconds * 1000), "pageLoad": int(seconds * 1000)})
            self.script_timeout = seconds

    def take_first_window(self):
        """The window MiniBrowser opened with, the first time; None after."""
        handle, self.first_window = self.first_window, None
        return handle

    def switch(self, handle):
        if handle != self.current:
            self.command("POST", "/window", {"handle": handle})
            self.current = handle

    def minibrowser_pid(self):
        """The process id of the MiniBrowser the driver started (a child of the driver)."""
        children = []
        for task in os.listdir(f"/proc/{self.process.pid}/task"):
            with open(f"/proc/{self.process.pid}/task/{task}/children") as listing:
                children += [int(pid) for pid in listing.read().split()]
        for pid in children:
            with open(f"/proc/{pid}/cmdline", "rb") as command:
                if os.path.basename(command.read().split(b"\0")[0]) == b"MiniBrowser":
                    return pid
        raise TestFailure("WebKitWebDriver started no MiniBrowser")

    def claim_xwindow(self):
        """The X window of the page made last: one MiniBrowser shows that no page has."""
        def unclaimed():
            out = self.xsession.run("xdotool", "search", "--onlyvisible", "--pid", str(self.browser_pid),
                                    check=False)
            return {int(line) for line in out.split()} - self.claimed

        window = wait_for(unclaimed, 10, "the new window on the display").pop()
        self.claimed.add(window)
        return window

    def close(self):
        if self.session is not None:
            try:
                self.command("DELETE", "", timeout=10)
            except TestFailure:
                pass
            self.session = None


class WebDriverError(TestFailure):
    """A WebDriver command answered with an error; `detail` is its code and message."""

    def __init__(self, message, detail):
        super().__init__(message)
        self.detail = detail


class ConsoleLoad:
    """An address opened in a MiniBrowser without automation that writes its console
    on its stderr; the lines of level WARN or ERROR are the faults."""

    LINE = re.compile(r"CONSOLE (?:[A-Z]+ )*(?:WARN|WARNING|ERROR)\b")
    cache = {}  # (file address, its size and time, options) -> faults, for the whole run

    def __init__(self, display, env, args, folder, url):
        """`display()` gives the XSession to show the window on (started when needed)."""
        self.lines = []
        self.process = None
        self.key = None
        if url.startswith("about:"):
            return  # nothing of the page's
        path = url[len("file://"):].split("#")[0].split("?")[0] if url.startswith("file://") else None
        if path and os.path.exists(path):
            facts = os.stat(path)
            self.key = (url, facts.st_size, facts.st_mtime_ns, tuple(args))
            if self.key in ConsoleLoad.cache:
                return
        profile = {name: os.path.join(folder, name.lower()) for name in
                   ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "HOME")}
        for path in profile.values():
            os.makedirs(path, exist_ok=True)
        self.xsession = xsession = display()
        self.url = url
        self.started = time.monotonic()
        self.process = xsession.start_program(
            [MINIBROWSER, *args, "--enable-write-console-messages-to-stdout=true", url],
            env=dict(env, **profile), log_name=None, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.reader = threading.Thread(target=self.drain, daemon=True)
        self.reader.start()

    def drain(self):
        for raw in self.process.stderr:
            self.lines.append(raw.decode("utf-8", "replace").rstrip("\n"))

    def shows(self, title):
        """Whether the load's window has the title `title` (MiniBrowser's own before a
        page has one)."""
        out = self.xsession.run("xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid), check=False)
        return any(self.xsession.title(window) == title for window in out.split())

    def faults(self, title, notes):
        """The faults of the load once it has settled (waits for that: its window shows
        `title`, the page's, then CONSOLE_SETTLE seconds); it is then stopped. A load
        that does not show the title adds a line to `notes`."""
        if self.process is None:
            return list(ConsoleLoad.cache.get(self.key, [])) if self.key else []
        try:
            wait_for(lambda: self.shows(title or "WebKitGTK MiniBrowser"), CONSOLE_LIMIT, "the console load")
            shown = True
            time.sleep(CONSOLE_SETTLE)
        except TestFailure:
            shown = False
        self.stop()
        found = [f"console of the page's load: {line.strip()}" for line in self.lines if self.LINE.search(line)]
        if not shown:
            notes.append(f"the console load of {self.url[:100]} did not show the page's title {title!r} "
                         f"within {CONSOLE_LIMIT:.0f} s: faults of the page's load may not have been seen")
        elif self.key:
            ConsoleLoad.cache[self.key] = found
        return found

    def stop(self):
        if self.process is not None and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if self.process is not None:
            self.reader.join(timeout=2)


class WebKit(BrowserBase):
    """A MiniBrowser of its own under WebKitWebDriver, on an X server of its own, with a
    new profile; a context manager. `ratio` (an integer) is the device pixel ratio, the
    display's scale (GDK_SCALE) for the whole run."""

    def __init__(self, viewport=VIEWPORT, scheme="light", ratio=1):
        if scheme not in ("light", "dark"):
            raise ValueError(f"scheme {scheme!r}: light or dark")
        if ratio != int(ratio) or ratio < 1:
            raise Unsupported(f"a device pixel ratio of {ratio}: WebKitGTK takes an integer scale (GDK_SCALE)")
        self.viewport, self.scheme, self.ratio = tuple(viewport), scheme, int(ratio)
        self.drivers = []
        self.pages = []
        self.focused_page = None
        self.console_loads = []
        self.console_xsession = None  # the console loads' X server, started with the first
        self.xsession = XSession(screen=(2048 * self.ratio, 2048 * self.ratio))
        self.xsession.start()
        try:
            self.folder = self.xsession.workdir  # removed with the X session
            self.env = self.profile("browser")
            self.env["GDK_SCALE"] = str(self.ratio)
            self.env["GDK_DPI_SCALE"] = "1"
            self.args = [*OFFLINE, "--javascript-can-access-clipboard=true",
                         "--javascript-can-open-windows-automatically=true"]
            if scheme == "dark":
                self.args.append("--dark-mode")
            self.driver = self.start_driver([], "driver.log")
            self.quiet_driver = None  # the MiniBrowser with the page's scripts off, made when asked for
            self.version = f"WebKitGTK {self.driver.version} (MiniBrowser under WebKitWebDriver)"
        except BaseException:
            self.close()
            raise

    def profile(self, name):
        """The environment of a MiniBrowser with a new profile in the folder `name`,
        whose GTK style sheet lets the window shrink below its toolbar's width."""
        root = os.path.join(self.folder, name)
        env = {variable: os.path.join(root, variable.lower()) for variable in
               ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "HOME")}
        os.makedirs(os.path.join(env["XDG_CONFIG_HOME"], "gtk-3.0"), exist_ok=True)
        with open(os.path.join(env["XDG_CONFIG_HOME"], "gtk-3.0", "gtk.css"), "w") as style:
            style.write(TOOLBAR_STYLE)
        return env

    def start_driver(self, extra_args, log_name):
        driver = Driver(self.xsession, self.env, ["--automation", *self.args, *extra_args], log_name)
        self.drivers.append(driver)
        return driver

    def new_page(self, url="about:blank", scripts=True):
        """A new window with the keyboard focus, at the browser's viewport, watched for
        faults from then on. With `url`, that page opened in it (without waiting for
        window.puissanceReady) as its only history entry: the window is opened by
        window.open(url, '_blank', 'noopener') in the page commands went to last, where
        that page can open it (WebDriver's own new window has about:blank in its
        history)."""
        driver = self.driver if scripts else self.scripts_off_driver()
        handle = driver.take_first_window()
        opened = False
        if handle is None and url != "about:blank":
            handle = self.open_by_page(driver, url)
            opened = handle is not None
        if handle is None:
            handle = driver.command("POST", "/window/new", {"type": "window"})["handle"]
        driver.switch(handle)
        window = driver.claim_xwindow()
        page = Page(self, driver, handle, window, scripts)
        self.pages.append(page)
        page.focus()
        page.set_viewport(*self.viewport, ratio=self.ratio)
        if opened:
            page.watch(url, timeout=30)
        elif url != "about:blank":
            page.open(url, ready=False)
        return page

    def scripts_off_driver(self):
        if self.quiet_driver is None:
            self.quiet_driver = self.start_driver(["--enable-javascript-markup=false"], "driver-no-scripts.log")
        return self.quiet_driver

    def open_by_page(self, driver, url):
        """The handle of a window that the current page of `driver` opens at `url`, or
        None where it opens none."""
        before = set(driver.command("GET", "/window/handles"))
        try:
            driver.command("POST", "/execute/sync",
                           {"script": "window.open(arguments[0], '_blank', 'noopener');", "args": [url]})
            return wait_for(lambda: set(driver.command("GET", "/window/handles")) - before, 3,
                            "the window the page opens").pop()
        except TestFailure:
            return None

    def focus(self, page):
        """Makes `page` the window that commands go to and that has the keyboard focus."""
        page.driver.switch(page.target)
        if self.focused_page is not page:
            self.xsession.run("xdotool", "windowfocus", "--sync", str(page.window), check=False)
            self.focused_page = page

    def targets(self):
        """The ids of the open windows (of both MiniBrowsers)."""
        handles = []
        for driver in self.drivers:
            handles += driver.command("GET", "/window/handles")
        return handles

    def console_display(self):
        """The X server of the console loads: one of their own, as a window mapped beside
        the page's would take the keyboard focus from it (there is no window manager), and
        the page would see its window lose and get back the focus while it starts."""
        if self.console_xsession is None:
            self.console_xsession = XSession(screen=(2048 * self.ratio, 2048 * self.ratio))
            self.console_xsession.start()
        return self.console_xsession

    def close(self):
        for load in getattr(self, "console_loads", []):
            load.stop()
        for driver in getattr(self, "drivers", []):
            driver.close()
        if getattr(self, "console_xsession", None) is not None:
            self.console_xsession.stop()
        self.xsession.stop()


class Page(PageBase):
    """One MiniBrowser window, watched for faults from its creation (see the module's
    docstring for what is caught)."""

    AUTOMATION = "WebDriver"

    def __init__(self, browser, driver, handle, window, scripts):
        self.browser, self.driver, self.target, self.window, self.scripts = browser, driver, handle, window, scripts
        self.faults = []
        self.notes = []
        self.requests = []  # WebDriver tells none
        self.console_load = None
        self.title = ""  # the page's title at its load, which its console load shows
        self.recorder_url = None  # the address of the document the recorder is in

    # The protocol.

    def command(self, method, path, body=None, timeout=COMMAND_TIMEOUT):
        self.browser.focus(self)
        return self.driver.command(method, path, body, timeout)

    def focus(self):
        self.browser.focus(self)

    def execute(self, body, arguments=(), timeout=COMMAND_TIMEOUT):
        """Runs a function body (execute/sync) with `arguments`; returns its value."""
        self.driver.set_script_timeout(timeout)
        return self.command("POST", "/execute/sync", {"script": body, "args": list(arguments)}, timeout + 5)

    def install_recorder(self):
        if self.execute(RECORDER):
            self.recorder_url = self.execute("return location.href")
            return True
        return False

    def collect(self):
        """Takes the faults the recorder and the console load hold now."""
        if self.console_load is not None:
            self.faults += self.console_load.faults(self.title, self.notes)
            self.console_load = None
        if self.recorder_url is None:
            return
        try:
            taken = self.execute(f"""const faults = window.{RECORDER_NAME};
                return faults ? faults.splice(0, faults.length) : null;""")
        except WebDriverError as error:
            if "no such window" in error.detail:
                return  # the page closed its window
            raise
        if taken is None:
            self.notes.append(f"the page left {self.recorder_url} by itself; faults until "
                              "this check were not seen")
            self.install_recorder()
            return
        self.faults += taken

    def check_faults(self):
        """Fails on the first fault the page has reported so far."""
        self.collect()
        if self.faults:
            raise Fault("the page reported: " + "; ".join(self.faults[:5]))

    def evaluate(self, expression, await_promise=False, timeout=COMMAND_TIMEOUT):
        """The value of a JavaScript expression in the page (JSON-serialisable values). A
        Promise's value with `await_promise`; without, a Promise is {}, as in devtools.py."""
        if await_promise:
            self.driver.set_script_timeout(timeout)
            body = f"""const done = arguments[arguments.length - 1];
                Promise.resolve().then(() => ({expression})).then(
                  value => done({{value}}), error => done({{error: String(error && error.stack || error)}}));"""
            try:
                reply = self.command("POST", "/execute/async", {"script": body, "args": []}, timeout + 5)
            except WebDriverError as error:
                raise TestFailure(f"evaluating {expression[:80]!r}: {error.detail}") from None
            if "error" in reply:
                raise TestFailure(f"evaluating {expression[:80]!r}: {reply['error']}")
            return reply.get("value")
        body = f"""const value = ({expression});
            return value !== null && typeof value === 'object' && typeof value.then === 'function' ? {{}} : value;"""
        try:
            return self.execute(body, timeout=timeout)
        except WebDriverError as error:
            raise TestFailure(f"evaluating {expression[:80]!r}: {error.detail}") from None

    def watch(self, url, timeout, console=True):
        """Waits for the document at `url` to be complete and puts the recorder into it;
        with `console`, starts a console load of `url` too."""
        if console:
            self.start_console_load(url)
        wait_for(lambda: self.evaluate("document.readyState") == "complete", timeout, f"{url} to load")
        self.install_recorder()
        self.title = self.evaluate("document.title")

    def open(self, url, ready=True, timeout=30):
        """Navigates to `url`, waits for the load, and for window.puissanceReady unless
        `ready` is false."""
        self.start_console_load(url)
        self.driver.set_script_timeout(timeout)
        self.command("POST", "/url", {"url": url}, timeout + 5)
        self.watch(url, timeout, console=False)
        if ready:
            self.wait_ready(url, timeout)
        self.check_faults()

    def start_console_load(self, url):
        """A console load of `url` in place of the one before (whose faults are taken)."""
        if self.console_load is not None:
            self.faults += self.console_load.faults(self.title, self.notes)
        folder = os.path.join(self.browser.folder, f"console-{len(self.browser.console_loads)}")
        quiet = [] if self.scripts else ["--enable-javascript-markup=false"]
        self.console_load = ConsoleLoad(self.browser.console_display, self.browser.env,
                                        [*self.browser.args, *quiet], folder, url)
        self.browser.console_loads.append(self.console_load)

    # Real input.

    def perform(self, sources):
        """Runs WebDriver actions (each sequence here releases what it presses)."""
        self.command("POST", "/actions", {"actions": sources})

    @staticmethod
    def key_actions(name, modifiers=()):
        """The keyDown and keyUp actions of a named key (KEYS) or a character's key, with
        modifiers held; Shift is held for a character typed with it on a US keyboard."""
        if name in KEYS:
            value, shift = KEYS[name], False
        else:
            _, _, _, shift = key_of_character(name)  # ValueError for a character no key types
            value = name
        held = [MODIFIER_KEYS[modifier] for modifier in modifiers]
        if shift and MODIFIER_KEYS["Shift"] not in held:
            held.append(MODIFIER_KEYS["Shift"])
        return ([{"type": "keyDown", "value": key} for key in held]
                + [{"type": "keyDown", "value": value}, {"type": "keyUp", "value": value}]
                + [{"type": "keyUp", "value": key} for key in reversed(held)])

    def keys(self, actions):
        self.perform([{"type": "key", "id": "keyboard", "actions": actions}])

    def key(self, name, modifiers=()):
        """Presses and releases a named key or a character's key, with modifiers ("Shift",
        "Control", "Alt") held."""
        self.keys(self.key_actions(name, modifiers))

    def press(self, *names, modifiers=()):
        self.keys([action for name in names for action in self.key_actions(name, modifiers)])

    def shortcut(self, character):
        """Ctrl and a letter: "a" selects all, "c" copies, "v" pastes, "z" undoes.

        WebKitGTK leaves undo to the browser's menu (a real Ctrl+Z does nothing in
        MiniBrowser either): for "z" the keys are pressed, then the editor's Undo runs
        (document.execCommand('undo')) unless the page prevented the key's default, as a
        browser's Edit menu does."""
        if character != "z":
            self.key(character, modifiers=("Control",))
            return
        self.execute(f"""window.{RECORDER_NAME}Undo = null;
            addEventListener('keydown', event => {{ window.{RECORDER_NAME}Undo = event.defaultPrevented; }},
                             {{once: true}});""")
        self.key(character, modifiers=("Control",))
        if self.execute(f"return window.{RECORDER_NAME}Undo;") is False:
            self.execute("document.execCommand('undo');")

    def type_text(self, text):
        """Types each character with its key on a US keyboard."""
        if text:
            self.keys([action for character in text for action in self.key_actions(character)])

    def insert_text(self, text):
        """Inserts text as one edit, as an input method does (execCommand('insertText')
        in the page: an `input` event of type insertText, no key or composition events)."""
        self.execute("document.execCommand('insertText', false, arguments[0]);", [text], timeout=120)

    def mouse(self, actions):
        self.perform([{"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
                       "actions": actions}])

    @staticmethod
    def move(x, y, duration=0):
        return {"type": "pointerMove", "origin": "viewport", "x": x, "y": y, "duration": duration}

    def click(self, x, y, count=1):
        presses = [{"type": kind, "button": 0} for _ in range(count) for kind in ("pointerDown", "pointerUp")]
        self.mouse([self.move(x, y)] + presses)

    def tap(self, x, y):
        raise Unsupported("WebKitGTK has no touch input under WebDriver")

    def drag(self, start, end, steps=5):
        """Presses the left button at `start`, moves to `end` in steps, releases it."""
        moves = [self.move(start[0] + (end[0] - start[0]) * step / steps,
                           start[1] + (end[1] - start[1]) * step / steps, 10) for step in range(1, steps + 1)]
        self.mouse([self.move(*start), {"type": "pointerDown", "button": 0}, *moves,
                    {"type": "pointerUp", "button": 0}])

    # What the page shows.

    def capture(self):
        """The PNG bytes of the viewport, at the device pixel ratio, once the page has
        drawn a frame of what it holds now (the end of its next animation frame): on a
        busy machine WebKit's screenshot could show the page from before its last change
        (a gauge not yet redrawn, an error box not yet shown, in about one run in three
        with eight at once), where Chromium's draws a frame for the picture."""
        self.evaluate("new Promise(shown => requestAnimationFrame(() => setTimeout(() => shown(1))))",
                      await_promise=True)
        return base64.b64decode(self.command("GET", "/screenshot"))

    def screenshot(self, clip=None):
        """A Picture of the viewport, or of the clip (left, top, width, height) in the
        document's CSS pixels; the window is scrolled to show the clip for the picture
        when it lies outside the viewport, and back after."""
        if not clip:
            return Picture.from_png(self.capture())
        left, top, width, height = clip
        scroll = self.execute("""const [left, top, width, height] = arguments;
            const before = [scrollX, scrollY];
            if (left < scrollX || top < scrollY || left + width > scrollX + innerWidth
                || top + height > scrollY + innerHeight) scrollTo(left, top);
            return [before, [scrollX, scrollY]];""", [left, top, width, height])
        try:
            picture = Picture.from_png(self.capture())
        finally:
            if scroll[0] != scroll[1]:
                self.execute("scrollTo(arguments[0], arguments[1]);", scroll[0])
        ratio = self.browser.ratio
        x, y = int(round((left - scroll[1][0]) * ratio)), int(round((top - scroll[1][1]) * ratio))
        columns, lines = max(1, int(round(width * ratio))), max(1, int(round(height * ratio)))
        if x < 0 or y < 0 or x + columns > picture.width or y + lines > picture.height:
            raise TestFailure(f"the clip {clip} does not fit in the viewport "
                              f"({picture.width}x{picture.height} device pixels)")
        return Picture(columns, lines, [row[3 * x:3 * (x + columns)] for row in picture.rows[y:y + lines]])

    def save_screenshot(self, path):
        with open(path, "wb") as out:
            out.write(self.capture())

    # Accessibility, as WebKit computes roles and labels.

    def ax_nodes(self, role=None, name=None):
        """The elements with that computed role and label (either may be None) among those
        in the accessibility tree: dicts of "element" (a WebDriver reference), "id",
        "role" and "name"."""
        selector = "body *" if role is None or role not in IMPLICIT_ROLES else f"[role], {IMPLICIT_ROLES[role]}"
        nodes = []
        for element, element_id in self.execute(CANDIDATES, [selector]):
            reference = element[ELEMENT]
            try:
                computed = self.command("GET", f"/element/{reference}/computedrole")
                if role is not None and computed != role:
                    continue
                label = self.command("GET", f"/element/{reference}/computedlabel")
            except WebDriverError:
                continue  # no accessibility object (WebKit answers "unknown error")
            if name is None or label == name:
                nodes.append({"element": element, "id": element_id, "role": computed, "name": label})
        return nodes

    def ax_element_id(self, node):
        """The id attribute of the element behind a node."""
        return node["id"]

    def ax_find(self, role, name):
        """The one element with that role and accessible name: its id."""
        return self.ax_element_id(self.ax_one(role, name))

    def ax_one(self, role, name):
        nodes = self.ax_nodes(role, name)
        if len(nodes) != 1:
            raise TestFailure(f"{len(nodes)} accessible {role} named {name!r}, expected one")
        return nodes[0]

    def ax_click(self, role, name):
        """Clicks the middle of the one control with that role and accessible name, scrolled
        into the view first where it lies outside."""
        node = self.ax_one(role, name)
        left, top, width, height = self.execute("""const element = arguments[0];
            element.scrollIntoView({block: 'nearest', inline: 'nearest'});
            const r = element.getBoundingClientRect(); return [r.left, r.top, r.width, r.height];""",
                                                [node["element"]])
        self.click(left + width / 2, top + height / 2)

    def ax_properties(self, node):
        raise Unsupported("WebKitWebDriver tells an element's computed role and label, not its values")

    # The viewport and permissions.

    def set_viewport(self, width, height, touch=False, ratio=1):
        """Resizes the window until the viewport (innerWidth x innerHeight) is
        width x height CSS pixels."""
        if touch:
            raise Unsupported("WebKitGTK has no touch emulation")
        if ratio != self.browser.ratio:
            raise Unsupported(f"WebKitGTK's device pixel ratio is the display's scale, set at start: "
                              f"WebKit(ratio={ratio}) has it")
        for _ in range(6):
            inner = self.execute("return [innerWidth, innerHeight];")
            if inner == [width, height]:
                if _:
                    self.settle()
                return
            rect = self.command("GET", "/window/rect")
            self.command("POST", "/window/rect", {"width": rect["width"] + width - inner[0],
                                                  "height": rect["height"] + height - inner[1]})
            try:
                wait_for(lambda: self.execute("return [innerWidth, innerHeight];") != inner, 1, "the resize")
            except TestFailure:
                break
        inner = self.execute("return [innerWidth, innerHeight];")
        if inner != [width, height]:
            raise TestFailure(f"a viewport of {inner[0]}x{inner[1]}, asked for {width}x{height} "
                              f"(MiniBrowser's window is at least about 305 pixels wide)")

    def settle(self):
        """Waits until a resized window's page stays put: a real resize is a resize of the
        visual viewport too, after which the page may scroll its focused field back into
        sight over a few frames (an emulated one in the other engines is done at once)."""
        state = "return [scrollX, scrollY, document.documentElement.scrollHeight];"

        def still():
            before = self.execute(state)
            time.sleep(0.05)
            return self.execute(state) == before
        wait_for(still, 3, "the page to stay put after the resize")

    def grant_clipboard(self):
        """Nothing to do: MiniBrowser lets scripts use the clipboard from the start."""

    def prefer_scheme(self, scheme):
        raise Unsupported("MiniBrowser's colour scheme is set when it starts (--dark-mode)")

    def go_offline(self):
        raise Unsupported("WebDriver has no network switch")


def self_check(web_dir):
    """Opens the page from disk, types into Edit9 and presses "Calculer", and prints what
    it sees: a quick check of the driver on its own."""
    started = time.monotonic()
    with WebKit() as browser:
        print(browser.version)
        page = browser.new_page()
        url = "file://" + os.path.abspath(os.path.join(web_dir, "puissance.html"))
        try:
            page.open(url)
        except Fault as fault:
            print(f"open: {fault}")
            page.faults.clear()
        print(f"ready after {time.monotonic() - started:.2f} s, focus in {page.focused()!r}, "
              f"hasFocus {page.evaluate('document.hasFocus()')}, viewport "
              f"{page.evaluate('[innerWidth, innerHeight, devicePixelRatio]')}")
        left, top, width, height = page.evaluate(
            "(() => { const r = document.getElementById('Edit9').getBoundingClientRect();"
            " return [r.left, r.top, r.width, r.height]; })()")
        page.click(left + width / 2, top + height / 2)
        page.shortcut("a")
        page.type_text("420")
        print(f"Edit9 holds {page.value('Edit9')!r}, focus in {page.focused()!r}")
        page.ax_click("button", "Calculer")
        print("powers:", page.evaluate("[...document.querySelectorAll('input')].map(e => e.id + '=' + e.value)"))
        picture = page.screenshot()
        print(f"screenshot {picture.width}x{picture.height}, pixel (5, 5) {picture.pixel(5, 5)}")
        print("buttons:", [node["name"] for node in page.ax_nodes("button")])
        page.check_faults()
        print(f"no fault; {time.monotonic() - started:.2f} s in all")


if __name__ == "__main__":
    import sys

    self_check(sys.argv[1] if len(sys.argv) > 1 else "/work/ref-web")
