"""Debian's Chromium, headless, driven over the DevTools protocol the way a person uses a
page: real key presses and mouse clicks, the accessibility tree to find controls, and
screenshots for the pixels.

    with Chromium() as browser:
        page = browser.new_page()
        page.open("file:///.../puissance.html")
        page.press("Tab")
        page.type_text("420")
        page.check_faults()

Every page watches for faults from the moment it opens: an uncaught exception, a console
error, an error in the browser's log, a `securitypolicyviolation` event and a Content
Security Policy report of the browser's audits each become a fault, and check_faults() fails the test on the
first one. Each Chromium gets a new profile, removed on the way out, and is started with
the flags that keep it offline. Only Debian's python3-websocket is needed besides the
standard library: run the scripts with Debian's /usr/bin/python3.
"""

import base64
import http.server
import json
import subprocess
import tempfile
import threading
import time
import urllib.parse

from browser import BrowserBase, PageBase, SocketConnection
from testing import Picture, TestFailure, wait_for

CHROMIUM = "/usr/bin/chromium"
FLAGS = (
    "--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--disable-default-apps", "--disable-extensions", "--remote-debugging-port=0",
)
VIEWPORT = (800, 600)
COMMAND_TIMEOUT = 30.0  # seconds for one DevTools command

# Reports the page's `securitypolicyviolation` events through a binding of the test's
# own: the protocol's console and log do not carry them.
VIOLATION_BINDING = "puissanceTestViolation"
VIOLATION_LISTENER = f"""
document.addEventListener('securitypolicyviolation', event => {VIOLATION_BINDING}(JSON.stringify({{
  directive: event.violatedDirective, blocked: event.blockedURI, sample: event.sample,
  source: event.sourceFile, line: event.lineNumber}})));
"""

MODIFIERS = {"Alt": 1, "Control": 2, "Meta": 4, "Shift": 8}

# Keys without a character: (key, code, virtual key code, text).
NAMED_KEYS = {
    "Tab": ("Tab", "Tab", 9, None),
    "Enter": ("Enter", "Enter", 13, "\r"),
    "Space": (" ", "Space", 32, " "),
    "Escape": ("Escape", "Escape", 27, None),
    "Backspace": ("Backspace", "Backspace", 8, None),
    "Delete": ("Delete", "Delete", 46, None),
    "Home": ("Home", "Home", 36, None),
    "End": ("End", "End", 35, None),
    "ArrowLeft": ("ArrowLeft", "ArrowLeft", 37, None),
    "ArrowRight": ("ArrowRight", "ArrowRight", 39, None),
}

# The other printable characters of a US keyboard: character -> (code, virtual key code,
# with Shift).
US_SYMBOLS = {
    " ": ("Space", 32, False), "-": ("Minus", 189, False), "_": ("Minus", 189, True),
    "=": ("Equal", 187, False), "+": ("Equal", 187, True), "[": ("BracketLeft", 219, False),
    "{": ("BracketLeft", 219, True), "]": ("BracketRight", 221, False), "}": ("BracketRight", 221, True),
    ";": ("Semicolon", 186, False), ":": ("Semicolon", 186, True), "'": ("Quote", 222, False),
    '"': ("Quote", 222, True), ",": ("Comma", 188, False), "<": ("Comma", 188, True),
    ".": ("Period", 190, False), ">": ("Period", 190, True), "/": ("Slash", 191, False),
    "?": ("Slash", 191, True), "\\": ("Backslash", 220, False), "|": ("Backslash", 220, True),
    "`": ("Backquote", 192, False), "~": ("Backquote", 192, True), "!": ("Digit1", 49, True),
    "@": ("Digit2", 50, True), "#": ("Digit3", 51, True), "$": ("Digit4", 52, True),
    "%": ("Digit5", 53, True), "^": ("Digit6", 54, True), "&": ("Digit7", 55, True),
    "*": ("Digit8", 56, True), "(": ("Digit9", 57, True), ")": ("Digit0", 48, True),
}


def key_of_character(character):
    """(key, code, virtual key code, Shift held) of a character typed on a US keyboard."""
    if "a" <= character <= "z":
        return character, f"Key{character.upper()}", ord(character.upper()), False
    if "A" <= character <= "Z":
        return character, f"Key{character}", ord(character), True
    if "0" <= character <= "9":
        return character, f"Digit{character}", ord(character), False
    if character in US_SYMBOLS:
        code, virtual, shift = US_SYMBOLS[character]
        return character, code, virtual, shift
    raise ValueError(f"no key types {character!r}: insert it with insert_text()")


class Fault(TestFailure):
    """The page reported an error of its own: an exception, a console error, a CSP
    violation."""


class Connection(SocketConnection):
    """One WebSocket to the browser; commands to its targets go through flat sessions."""

    def __init__(self, url):
        import websocket  # Debian's python3-websocket, needed only to drive a browser
        self.websocket = websocket
        self.socket = websocket.create_connection(url, timeout=COMMAND_TIMEOUT, suppress_origin=True)
        self.next_id = 0
        self.events = {}  # session id -> list of (method, params), in arrival order
        self.listeners = []  # functions (session, method, params) called on every event

    def command(self, method, params=None, session=None, timeout=COMMAND_TIMEOUT):
        self.next_id += 1
        number = self.next_id
        message = {"id": number, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        self.socket.send(json.dumps(message))
        limit = time.monotonic() + timeout
        while True:
            reply = self.receive(limit, f"the reply to {method}")
            if reply.get("id") == number:
                if "error" in reply:
                    raise TestFailure(f"{method} failed: {reply['error'].get('message')} {params or ''}"[:500])
                return reply.get("result", {})

    def receive(self, limit, what):
        self.socket.settimeout(max(0.01, limit - time.monotonic()))
        try:
            reply = json.loads(self.socket.recv())
        except self.websocket.WebSocketTimeoutException:
            raise TestFailure(f"no answer from the browser: waited for {what}") from None
        if "method" in reply:
            session, method, params = reply.get("sessionId"), reply["method"], reply.get("params", {})
            self.events.setdefault(session, []).append((method, params))
            for listener in self.listeners:
                listener(session, method, params)
        return reply



class Chromium(BrowserBase):
    """A headless Chromium of its own, with a new profile; a context manager."""

    def __init__(self, viewport=VIEWPORT, scheme="light"):
        self.viewport, self.scheme = viewport, scheme
        self.profile = tempfile.mkdtemp(prefix="puissance-chromium-")
        self.log = []
        self.process = subprocess.Popen(
            [CHROMIUM, *FLAGS, f"--user-data-dir={self.profile}",
             f"--window-size={viewport[0]},{viewport[1]}", "about:blank"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
            start_new_session=True)
        url = self.listening_address("DevTools listening on ", "Chromium", "DevTools")
        self.connection = Connection(url)
        self.version = self.connection.command("Browser.getVersion")["product"]

    def drain(self, lines):
        for raw in self.process.stderr:
            line = raw.decode("utf-8", "replace")
            self.log.append(line)
            lines.put(line)
        lines.put(None)

    def new_page(self, url="about:blank", scripts=True):
        """A new tab attached for commands, watched for faults from then on. A tab made
        with a page's address has that page as its only history entry. Without `scripts`
        the tab runs no script of the pages it opens."""
        target = self.connection.command("Target.createTarget", {"url": url})["targetId"]
        session = self.connection.command("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        page = Page(self, target, session)
        if not scripts:
            page.send("Emulation.setScriptExecutionDisabled", {"value": True})
        return page

    def targets(self):
        """The ids of the browser's open tabs."""
        return [info["targetId"] for info in self.connection.command("Target.getTargets")["targetInfos"]
                if info["type"] == "page"]

    def close(self):
        self.end(lambda connection: connection.command("Browser.close", timeout=5))


class Page(PageBase):
    """One tab, watched for faults from its creation."""

    def __init__(self, browser, target, session):
        self.browser, self.target, self.session = browser, target, session
        self.connection = browser.connection
        self.faults = []
        self.notes = []  # the browser's other audit reports, printed with the result
        self.requests = []  # the URL of every request the page made, with its fragment if any
        self.connection.listeners.append(self.on_event)
        for domain in ("Page", "Runtime", "Log", "Network", "Audits", "DOM", "Accessibility"):
            self.send(f"{domain}.enable")
        self.send("Runtime.addBinding", {"name": VIOLATION_BINDING})
        self.send("Page.addScriptToEvaluateOnNewDocument", {"source": VIOLATION_LISTENER})
        width, height = browser.viewport
        self.send("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})
        self.send("Emulation.setFocusEmulationEnabled", {"enabled": True})
        if browser.scheme != "light":
            self.prefer_scheme(browser.scheme)

    # The protocol.

    def send(self, method, params=None, timeout=COMMAND_TIMEOUT):
        return self.connection.command(method, params, self.session, timeout)

    def on_event(self, session, method, params):
        if session != self.session:
            return
        if method == "Runtime.exceptionThrown":
            details = params["exceptionDetails"]
            text = details.get("exception", {}).get("description") or details.get("text")
            self.faults.append(f"uncaught exception: {text}")
        elif method == "Runtime.consoleAPICalled" and params["type"] in ("error", "assert", "warning"):
            text = " ".join(str(arg.get("value", arg.get("description", ""))) for arg in params["args"])
            self.faults.append(f"console.{params['type']}: {text}")
        elif method == "Log.entryAdded" and params["entry"]["level"] in ("error", "warning"):
            entry = params["entry"]
            self.faults.append(f"browser log {entry['level']} ({entry['source']}): {entry['text']} {entry.get('url', '')}")
        elif method == "Runtime.bindingCalled" and params["name"] == VIOLATION_BINDING:
            self.faults.append(f"securitypolicyviolation: {params['payload']}")
        elif method == "Audits.issueAdded":
            report = params["issue"]
            if report["code"] == "ContentSecurityPolicyIssue":
                self.faults.append(f"Content Security Policy audit: {json.dumps(report['details'])[:400]}")
            else:
                self.notes.append(f"browser audit {report['code']}: {json.dumps(report['details'])[:300]}")
        elif method == "Network.requestWillBeSent":
            request = params["request"]
            self.requests.append(request["url"] + request.get("urlFragment", ""))

    def check_faults(self):
        """Fails on the first fault the page has reported so far."""
        self.connection.pump(0.05)
        if self.faults:
            raise Fault("the page reported: " + "; ".join(self.faults[:5]))

    def evaluate(self, expression, await_promise=False, timeout=COMMAND_TIMEOUT):
        """The value of a JavaScript expression in the page (JSON-serialisable values)."""
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": await_promise}, timeout=timeout)
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            raise TestFailure(f"evaluating {expression[:80]!r}: "
                              f"{details.get('exception', {}).get('description') or details.get('text')}")
        return result["result"].get("value")

    def open(self, url, ready=True, timeout=30):
        """Navigates to `url`, waits for the load, and for window.puissanceReady unless
        `ready` is false."""
        reply = self.send("Page.navigate", {"url": url})
        if reply.get("errorText"):
            raise TestFailure(f"opening {url}: {reply['errorText']}")
        wait_for(lambda: self.evaluate("document.readyState") == "complete", timeout, f"{url} to load")
        if ready:
            self.wait_ready(url, timeout)
        self.check_faults()

    # Real input.

    def key(self, name, modifiers=()):
        """Presses and releases a named key (NAMED_KEYS) or a character's key, with
        modifiers ("Shift", "Control", "Alt") held."""
        if name in NAMED_KEYS:
            key, code, virtual, text = NAMED_KEYS[name]
            shift = False
        else:
            key, code, virtual, shift = key_of_character(name)
            text = key
        mask = sum(MODIFIERS[m] for m in modifiers) | (MODIFIERS["Shift"] if shift else 0)
        if mask & (MODIFIERS["Control"] | MODIFIERS["Alt"] | MODIFIERS["Meta"]):
            text = None  # a shortcut types nothing
        if text is not None and mask & MODIFIERS["Shift"] and key.isalpha():
            text = key.upper()
            key = text
        event = {"key": key, "code": code, "windowsVirtualKeyCode": virtual,
                 "nativeVirtualKeyCode": virtual, "modifiers": mask}
        down = dict(event, type="keyDown" if text else "rawKeyDown")
        if text:
            down.update(text=text, unmodifiedText=text)
        self.send("Input.dispatchKeyEvent", down)
        self.send("Input.dispatchKeyEvent", dict(event, type="keyUp"))

    def press(self, *names, modifiers=()):
        for name in names:
            self.key(name, modifiers)

    def shortcut(self, character):
        """Ctrl and a letter: "a" selects all, "c" copies, "v" pastes, "z" undoes."""
        self.key(character, modifiers=("Control",))

    def type_text(self, text):
        """Types each character with its key on a US keyboard."""
        for character in text:
            self.key(character)

    def insert_text(self, text):
        """Inserts text as an input method does: one edit, without key events."""
        self.send("Input.insertText", {"text": text}, timeout=120)

    def click(self, x, y, count=1):
        for kind in ("mouseMoved", "mousePressed", "mouseReleased"):
            self.send("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": "left",
                                                   "buttons": 1 if kind == "mousePressed" else 0,
                                                   "clickCount": count})

    def tap(self, x, y):
        """A finger's tap at (x, y): a touch that starts and ends there (touch emulation on)."""
        point = [{"x": x, "y": y, "radiusX": 4, "radiusY": 4, "force": 1, "id": 0}]
        self.send("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": point})
        self.send("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def drag(self, start, end, steps=5):
        """Presses the left button at `start`, moves to `end` in steps, releases it."""
        self.send("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": start[0], "y": start[1]})
        self.send("Input.dispatchMouseEvent", {"type": "mousePressed", "x": start[0], "y": start[1],
                                               "button": "left", "buttons": 1, "clickCount": 1})
        for step in range(1, steps + 1):
            x = start[0] + (end[0] - start[0]) * step / steps
            y = start[1] + (end[1] - start[1]) * step / steps
            self.send("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x, "y": y,
                                                   "button": "left", "buttons": 1})
        self.send("Input.dispatchMouseEvent", {"type": "mouseReleased", "x": end[0], "y": end[1],
                                               "button": "left", "buttons": 0, "clickCount": 1})

    # The device and the browser's settings, as every engine's driver names them.

    def set_viewport(self, width, height, touch=False, ratio=1):
        """The viewport in CSS pixels at `ratio` device pixels each; with `touch`, a phone's
        touch screen (a coarse pointer, touch events, a mobile viewport)."""
        self.send("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": ratio, "mobile": touch})
        self.send("Emulation.setTouchEmulationEnabled", {"enabled": touch, "maxTouchPoints": 5 if touch else 1})

    def prefer_scheme(self, scheme):
        """The system's colour scheme as the page sees it ("light" or "dark"), from now on."""
        self.send("Emulation.setEmulatedMedia", {"features": [{"name": "prefers-color-scheme", "value": scheme}]})

    def grant_clipboard(self):
        self.send("Browser.grantPermissions", {"permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})

    def go_offline(self):
        """The browser's network off, as a device with none."""
        self.send("Network.emulateNetworkConditions",
                  {"offline": True, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})

    def manifest(self):
        """The web app manifest as the browser read it: its address, its errors and its
        data (a dict)."""
        manifest = self.send("Page.getAppManifest")
        return manifest.get("url", ""), manifest.get("errors"), json.loads(manifest["data"])

    def installability_errors(self):
        return self.send("Page.getInstallabilityErrors").get("installabilityErrors")

    def background_colours(self, selector):
        """For each element the selector finds, in document order, the colours the
        developer tools' contrast check finds behind its text (CSS.getBackgroundColors)."""
        self.send("CSS.enable")
        root = self.send("DOM.getDocument", {"depth": 0})["root"]["nodeId"]
        nodes = self.send("DOM.querySelectorAll", {"nodeId": root, "selector": selector})["nodeIds"]
        return [self.send("CSS.getBackgroundColors", {"nodeId": node}).get("backgroundColors") or []
                for node in nodes]

    def audit_issues(self):
        """The browser's own audit reports so far (its forms check included), as notes."""
        before = len(self.notes)
        try:
            forms = self.send("Audits.checkFormsIssues").get("formIssues", [])
        except TestFailure as error:
            if "wasn't found" not in str(error):
                raise
            forms = []
        self.connection.pump(0.2)
        return self.notes[before:] + [f"forms: {json.dumps(issue)[:300]}" for issue in forms]

    # What the page shows.

    def capture(self, params):
        """The PNG bytes of Page.captureScreenshot. The tab comes to the front first: a tab
        behind another draws no frame under load, and the capture waits for one."""
        self.send("Page.bringToFront")
        return base64.b64decode(self.send("Page.captureScreenshot", params)["data"])

    def screenshot(self, clip=None):
        """A Picture of the viewport, or of the clip (left, top, width, height)."""
        params = {"format": "png"}
        if clip:
            params["clip"] = {"x": clip[0], "y": clip[1], "width": clip[2], "height": clip[3], "scale": 1}
        return Picture.from_png(self.capture(params))

    def save_screenshot(self, path):
        with open(path, "wb") as out:
            out.write(self.capture({"format": "png"}))

    def ax_nodes(self, role=None, name=None):
        """The accessibility tree's nodes with that role and name (either may be None),
        as the protocol gives them, ignored nodes left out."""
        root = self.send("DOM.getDocument", {"depth": 0})["root"]["nodeId"]
        params = {"nodeId": root}
        if role is not None:
            params["role"] = role
        if name is not None:
            params["accessibleName"] = name
        return [node for node in self.send("Accessibility.queryAXTree", params)["nodes"] if not node.get("ignored")]

    def ax_properties(self, node):
        """What the accessibility tree says of a node: "valuenow", "valuemin", "valuemax",
        "readonly" where it has them (its value as "value")."""
        properties = {p["name"]: p["value"].get("value") for p in node.get("properties", [])}
        if "value" in node:
            properties["value"] = node["value"].get("value")
        return properties

    def ax_element_id(self, node):
        """The id attribute of the element behind an accessibility node."""
        described = self.send("DOM.describeNode", {"backendNodeId": node["backendDOMNodeId"]})["node"]
        attributes = described.get("attributes", [])
        return dict(zip(attributes[::2], attributes[1::2])).get("id", "")

    def ax_click(self, role, name):
        """Clicks the middle of the one control with that role and accessible name, scrolled
        into the view first where it lies outside (a page taller than the view)."""
        nodes = self.ax_nodes(role, name)
        if len(nodes) != 1:
            raise TestFailure(f"{len(nodes)} accessible {role} named {name!r}, expected one")
        self.send("DOM.scrollIntoViewIfNeeded", {"backendNodeId": nodes[0]["backendDOMNodeId"]})
        quad = self.send("DOM.getBoxModel", {"backendNodeId": nodes[0]["backendDOMNodeId"]})["model"]["border"]
        self.click(sum(quad[0::2]) / 4, sum(quad[1::2]) / 4)


class Site:
    """The site's folder over HTTP on the loopback address, in a thread of this process
    (Python's http.server, with the types modules and WebAssembly need); every path asked
    for is recorded, and every request's target as it came. `folder` may be changed while
    it serves (a new build of the site at the same origin). A context manager."""

    TYPES = {".mjs": "text/javascript", ".js": "text/javascript", ".wasm": "application/wasm",
             ".webmanifest": "application/manifest+json", ".svg": "image/svg+xml",
             ".json": "application/json", ".woff": "font/woff", ".woff2": "font/woff2", ".ttf": "font/ttf"}

    def __init__(self, folder, extra_files=None):
        """`extra_files` maps URL paths ("/vectors.txt") to files outside the folder."""
        site = self
        self.folder = folder
        self.paths = []
        self.targets = []  # each request's target as the browser sent it, query included
        self.closed = False
        extra = dict(extra_files or {})

        class Handler(http.server.SimpleHTTPRequestHandler):
            extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **Site.TYPES)

            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=site.folder, **kwargs)

            def translate_path(self, path):
                plain = urllib.parse.urlsplit(path).path
                site.paths.append(plain)
                site.targets.append(path)
                return extra.get(plain) or super().translate_path(path)

            def log_message(self, *_):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.origin = f"http://127.0.0.1:{self.server.server_address[1]}"
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        """Stops serving; a second call does nothing."""
        if self.closed:
            return
        self.closed = True
        self.server.shutdown()
        self.server.server_close()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()
