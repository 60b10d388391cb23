"""Debian's Firefox ESR, headless, driven over WebDriver BiDi (the server built into
firefox-esr) the way a person uses a page: real key presses and mouse clicks through the
actions API, the engine's accessibility to find controls, and screenshots for the pixels.
It gives the page interface of devtools.py (see page_test.py):

    with Firefox() as browser:
        page = browser.new_page()
        page.open("file:///.../puissance.html")
        page.press("Tab")
        page.type_text("420")
        page.check_faults()

Every page watches for faults from the moment it opens: an uncaught exception and a
console error or warning (BiDi's log.entryAdded), a `securitypolicyviolation` event (a
preload script's channel), and Firefox's own "JavaScript error:" and "JavaScript warning:"
lines on its stderr, the engine's messages of those levels that BiDi does not carry (its
log carries errors only), each put to the page whose origin the message's address is of.
Each Firefox gets a new profile, removed on the way out, whose preferences keep it
offline: a proxy on a closed loopback port for every host but the loopback, no DNS over
HTTPS, no telemetry, updates, safe browsing, captive portal check or remote settings.

Firefox is started with its remote agent's system access, for what BiDi has no command for
and the browser's own developer tools do on a tab: a touch screen (touch events, a coarse
pointer, as the responsive design mode makes it), the colour scheme at run time, JavaScript
turned off in one tab, the clipboard without its paste prompt, and a window without its
toolbars (headless, nobody sees them). Those run as chrome code in the browser's window,
never in a page. What Firefox's automation does not tell (accessible values and states, a
web app manifest, installability, audits, the colours behind a text) raises
testing.Unsupported. insert_text() is document.execCommand('insertText'): BiDi has no input
method. Only Debian's python3-websocket is needed besides the standard library: run the
scripts with Debian's /usr/bin/python3, and this file alone for a check of the driver:
    PYTHONPATH=tests/support/python /usr/bin/python3 tests/support/python/bidi.py WEB_DIR
"""

import base64
import json
import math
import os
import re
import subprocess
import tempfile
import threading
import time
import urllib.parse

from browser import BrowserBase, PageBase, SocketConnection
from devtools import NAMED_KEYS, key_of_character
from testing import Picture, TestFailure, Unsupported, wait_for

FIREFOX = "/usr/bin/firefox-esr"
VIEWPORT = (800, 600)
COMMAND_TIMEOUT = 30.0  # seconds for one BiDi command
CLOSED_PORT = 9  # the discard port, closed on the loopback: where every foreign request goes

# The profile's preferences: offline, quiet, and the page's colour scheme from the start.
PREFERENCES = {
    # Every host but the loopback through a proxy that is not there.
    "network.proxy.type": 1,
    "network.proxy.http": "127.0.0.1", "network.proxy.http_port": CLOSED_PORT,
    "network.proxy.ssl": "127.0.0.1", "network.proxy.ssl_port": CLOSED_PORT,
    "network.proxy.socks": "127.0.0.1", "network.proxy.socks_port": CLOSED_PORT,
    "network.proxy.socks_remote_dns": True, "network.proxy.share_proxy_settings": True,
    "network.proxy.no_proxies_on": "127.0.0.1, localhost",
    "network.proxy.allow_hijacking_localhost": False,
    "network.trr.mode": 5, "network.dns.disablePrefetch": True, "network.prefetch-next": False,
    "network.predictor.enabled": False, "network.http.speculative-parallel-limit": 0,
    "network.captive-portal-service.enabled": False, "network.connectivity-service.enabled": False,
    "network.dns.native_https_query": False,
    # No telemetry, studies, updates, safe browsing, remote settings or certificate checks.
    "toolkit.telemetry.enabled": False, "toolkit.telemetry.unified": False,
    "toolkit.telemetry.archive.enabled": False, "toolkit.telemetry.server": f"http://127.0.0.1:{CLOSED_PORT}",
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "datareporting.healthreport.uploadEnabled": False, "datareporting.policy.dataSubmissionEnabled": False,
    "datareporting.usage.uploadEnabled": False,
    "app.normandy.enabled": False, "app.shield.optoutstudies.enabled": False,
    "app.update.disabledForTesting": True, "app.update.auto": False,
    "extensions.update.enabled": False, "extensions.getAddons.cache.enabled": False,
    "extensions.blocklist.enabled": False, "media.gmp-manager.updateEnabled": False,
    "browser.safebrowsing.malware.enabled": False, "browser.safebrowsing.phishing.enabled": False,
    "browser.safebrowsing.downloads.enabled": False, "browser.safebrowsing.downloads.remote.enabled": False,
    "browser.safebrowsing.blockedURIs.enabled": False, "browser.safebrowsing.provider.mozilla.updateURL": "",
    "services.settings.server": f"http://127.0.0.1:{CLOSED_PORT}/v1",
    "security.OCSP.enabled": 0, "security.remote_settings.crlite_filters.enabled": False,
    "security.remote_settings.intermediates.enabled": False,
    "browser.region.update.enabled": False, "browser.search.geoip.url": "", "geo.provider.network.url": "",
    "browser.discovery.enabled": False, "browser.ping-centre.telemetry": False,
    "browser.newtabpage.enabled": False, "browser.newtabpage.activity-stream.feeds.telemetry": False,
    "browser.newtabpage.activity-stream.telemetry": False, "browser.contentblocking.report.lockwise.enabled": False,
    # No first-run pages, default-browser question or session restore.
    "browser.shell.checkDefaultBrowser": False, "browser.startup.homepage_override.mstone": "ignore",
    "browser.startup.page": 0, "browser.startup.homepage": "about:blank",
    "startup.homepage_welcome_url": "", "browser.aboutwelcome.enabled": False,
    "browser.sessionstore.resume_from_crash": False, "browser.tabs.warnOnClose": False,
    # Service workers, on http://127.0.0.1 as on any secure origin.
    "dom.serviceWorkers.enabled": True, "dom.caches.enabled": True,
    # A desktop's mouse: headless Firefox would otherwise tell the page of no pointer at all
    # (neither "pointer: fine" nor "hover: hover"). Fine (2) and able to hover (4).
    "ui.primaryPointerCapabilities": 6, "ui.allPointerCapabilities": 6,
}

SCHEMES = {
    "light": {"ui.systemUsesDarkTheme": 0, "layout.css.prefers-color-scheme.content-override": 1},
    "dark": {"ui.systemUsesDarkTheme": 1, "layout.css.prefers-color-scheme.content-override": 0},
}

# Reports the page's `securitypolicyviolation` events through a channel of the test's own:
# BiDi's log does not carry them. It runs in a sandbox of its own, before the page's scripts.
VIOLATION_LISTENER = """(channel) => {
  document.addEventListener('securitypolicyviolation', event => channel(JSON.stringify({
    directive: event.violatedDirective, blocked: event.blockedURI, sample: event.sample,
    source: event.sourceFile, line: event.lineNumber})));
}"""
VIOLATION_CHANNEL = "puissance-test-violation"

# The WebDriver key values of the named keys and of the modifiers.
KEY_VALUES = {
    "Tab": "\ue004", "Enter": "\ue007", "Space": " ", "Escape": "\ue00c", "Backspace": "\ue003",
    "Delete": "\ue017", "Home": "\ue011", "End": "\ue010", "ArrowLeft": "\ue012", "ArrowRight": "\ue014",
}
MODIFIER_VALUES = {"Shift": "\ue008", "Control": "\ue009", "Alt": "\ue00a", "Meta": "\ue03d"}

# Firefox's own messages on its stderr: "JavaScript warning: ADDRESS, line N: MESSAGE".
ENGINE_MESSAGE = re.compile(r"^JavaScript (error|warning): (.*?), line (\d+): (.*)$")
PAGE_SCHEMES = ("http", "https", "file", "data", "blob")

# Chrome code run in the browser's window: the tab's canonical browsing context by its BiDi id.
BROWSING_CONTEXT = """const { NavigableManager } = ChromeUtils.importESModule(
  'chrome://remote/content/shared/NavigableManager.sys.mjs');
const context = NavigableManager.getBrowsingContextById(id);
if (!context) throw new Error('no browsing context ' + id);"""

TOOLBARS = """for (const window of Services.wm.getEnumerator('navigator:browser'))
  for (const id of ['navigator-toolbox', 'sidebar-main', 'sidebar-box']) {
    const element = window.document.getElementById(id);
    if (element) element.collapsed = hidden;
  }"""


class Fault(TestFailure):
    """The page reported an error of its own: an exception, a console error or warning, a
    CSP violation."""


def local_value(value):
    """A Python value (JSON's kinds) as a BiDi local value, for a script's arguments."""
    if value is None:
        return {"type": "null"}
    if isinstance(value, bool):
        return {"type": "boolean", "value": value}
    if isinstance(value, (int, float)):
        return {"type": "number", "value": value}
    if isinstance(value, str):
        return {"type": "string", "value": value}
    if isinstance(value, (list, tuple)):
        return {"type": "array", "value": [local_value(v) for v in value]}
    if isinstance(value, dict) and "sharedId" in value:
        return {"sharedId": value["sharedId"]}  # a node that locateNodes gave
    if isinstance(value, dict):
        return {"type": "object", "value": [[k, local_value(v)] for k, v in value.items()]}
    raise ValueError(f"no BiDi value for {value!r}")


def python_value(remote):
    """A BiDi remote value as the Python value JSON would give (Chromium's returnByValue):
    undefined is None, an element or a function an empty dict, NaN and the infinities
    floats."""
    kind, value = remote.get("type"), remote.get("value")
    if kind in ("undefined", "null"):
        return None
    if kind == "number":
        if isinstance(value, str):
            return {"NaN": math.nan, "-0": -0.0, "Infinity": math.inf, "-Infinity": -math.inf}[value]
        return value
    if kind in ("string", "boolean"):
        return value
    if kind == "bigint":
        return int(value)
    if kind in ("array", "set", "nodelist", "htmlcollection"):
        return [python_value(v) for v in value or []]
    if kind in ("object", "map"):
        result = {}
        for key, item in value or []:
            result[key if isinstance(key, str) else str(python_value(key))] = python_value(item)
        return result
    if kind == "date":
        return value
    if kind == "regexp":
        return {}
    return {}


class Connection(SocketConnection):
    """One WebSocket to Firefox's BiDi server; events go to the listeners as they come."""

    def __init__(self, url):
        import websocket  # Debian's python3-websocket, needed only to drive a browser
        self.websocket = websocket
        self.socket = websocket.create_connection(url, timeout=COMMAND_TIMEOUT, suppress_origin=True)
        self.next_id = 0
        self.listeners = []  # functions (method, params) called on every event

    def command(self, method, params=None, timeout=COMMAND_TIMEOUT):
        self.next_id += 1
        number = self.next_id
        self.socket.send(json.dumps({"id": number, "method": method, "params": params or {}}))
        limit = time.monotonic() + timeout
        while True:
            reply = self.receive(limit, f"the reply to {method}")
            if reply.get("id") == number:
                if reply.get("type") == "error":
                    raise CommandError(method, reply.get("error"), reply.get("message"), params)
                return reply.get("result", {})

    def receive(self, limit, what):
        self.socket.settimeout(max(0.01, limit - time.monotonic()))
        try:
            reply = json.loads(self.socket.recv())
        except self.websocket.WebSocketTimeoutException:
            raise TestFailure(f"no answer from the browser: waited for {what}") from None
        if reply.get("type") == "event":
            for listener in list(self.listeners):
                listener(reply["method"], reply.get("params", {}))
        return reply



class CommandError(TestFailure):
    """A BiDi command answered with an error: `error` is its code ("unknown command"...)."""

    def __init__(self, method, error, message, params):
        self.error = error
        super().__init__(f"{method} failed: {error}: {message} {json.dumps(params or '')}"[:500])


class Firefox(BrowserBase):
    """A headless Firefox of its own, with a new profile; a context manager."""

    def __init__(self, viewport=VIEWPORT, scheme="light"):
        self.viewport, self.scheme = viewport, scheme
        self.profile = tempfile.mkdtemp(prefix="puissance-firefox-")
        with open(os.path.join(self.profile, "user.js"), "w", encoding="utf-8") as prefs:
            for name, value in {**PREFERENCES, **SCHEMES[scheme]}.items():
                prefs.write(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n")
        self.log = []  # Firefox's stderr, line by line
        self.engine_messages = []  # (level, address, line, message) of its "JavaScript ..." lines
        self.lock = threading.Lock()
        self.pages = []
        self.front = None  # the tab at the front of the window
        environment = dict(os.environ, MOZ_CRASHREPORTER_DISABLE="1", MOZ_CRASHREPORTER="0")
        self.process = subprocess.Popen(
            [FIREFOX, "--headless", "--no-remote", "--profile", self.profile, "--remote-debugging-port=0",
             "--remote-allow-system-access", "about:blank"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
            env=environment, start_new_session=True)
        url = self.listening_address("WebDriver BiDi listening on ", "Firefox", "BiDi")
        try:
            self.connection = Connection(url.rstrip("/") + "/session")
            capabilities = self.connection.command("session.new", {"capabilities": {"alwaysMatch": {
                "acceptInsecureCerts": False, "unhandledPromptBehavior": {"default": "ignore"}}}})["capabilities"]
            self.version = f"{capabilities['browserName']} {capabilities['browserVersion']}"
            self.connection.listeners.append(self.on_event)
            self.connection.command("session.subscribe", {"events": [
                "log.entryAdded", "network.beforeRequestSent", "script.message", "browsingContext.contextDestroyed"]})
            self.connection.command("script.addPreloadScript", {
                "functionDeclaration": VIOLATION_LISTENER, "sandbox": "puissance-test",
                "arguments": [{"type": "channel", "value": {"channel": VIOLATION_CHANNEL}}]})
            # Headless Firefox's first tab never has the focus: the pages are tabs of their
            # own, and the first one is closed once the first of them is open.
            self.first_tabs = self.targets()
        except BaseException:
            self.close()
            raise

    def drain(self, lines):
        for raw in self.process.stderr:
            line = raw.decode("utf-8", "replace")
            self.log.append(line)
            match = ENGINE_MESSAGE.match(line.rstrip("\n"))
            if match:
                level, address, number, message = match.groups()
                with self.lock:
                    self.engine_messages.append((level, address, int(number), message))
            lines.put(line)
        lines.put(None)

    def on_event(self, method, params):
        context = params.get("source", {}).get("context") or params.get("context")
        for page in self.pages:
            if page.target == context:
                page.on_event(method, params)

    def take_engine_messages(self):
        """Hands each of Firefox's stderr messages about a page's script to the page whose
        origin its address is of (the last opened of them). A message with no address (the
        WebAssembly compiler's) goes to the page opened last. Messages of Firefox's own
        code (chrome:, resource:, moz-extension: addresses) are nobody's."""
        with self.lock:
            messages, self.engine_messages = self.engine_messages, []
        for level, address, number, message in messages:
            text = f"Firefox's JavaScript {level}: {message}" + (f" ({address}:{number})" if address else "")
            if not address:
                owners = sorted((page for page in self.pages if page.opened), key=lambda p: p.opened)
            else:
                origin = origin_of(address)
                if origin is None:
                    continue
                owners = sorted((page for page in self.pages if origin in page.origins), key=lambda p: p.opened)
            if owners:
                owners[-1].faults.append(text)
            elif self.pages:
                self.pages[-1].faults.append(text + " (from no page that a tab opened)")

    def new_page(self, url="about:blank", scripts=True):
        """A new tab that has the focus, watched for faults from then on; `url` is its only
        history entry (about:blank: the page opened next the second). Without `scripts`
        the tab runs no script of the pages it opens (JavaScript off in that tab alone, as
        the developer tools turn it off)."""
        # Nobody sees a headless window's toolbars, but a Tab out of the page would rest
        # on one of their buttons while BiDi's keys still go into the page: the window
        # shows its tabs' pages alone, as in kiosk mode, so that Tab past the last control
        # passes through the document to the first, as in Chromium. (Firefox makes no new
        # tab in a window without them: they come back for the while.)
        chrome = self.chrome_context() is not None
        if chrome:
            self.chrome(TOOLBARS, "the window with its toolbars", hidden=False)
        context = self.connection.command("browsingContext.create", {"type": "tab", "background": False})["context"]
        page = Page(self, context)
        self.pages.append(page)
        self.front = page
        while self.first_tabs:
            self.connection.command("browsingContext.close", {"context": self.first_tabs.pop()})
        if chrome:
            self.chrome(TOOLBARS, "the window without its toolbars", hidden=True)
        if not scripts:
            page.chrome(f"""{BROWSING_CONTEXT}
                context.allowJavascript = false;""", "JavaScript off in one tab")
        # A tab's initial empty document has no entry of its own in the tab's history: a
        # tab for pages to come gets an empty document that has one, the page opened next
        # its second entry; a tab made with a page's address has that page alone.
        page.open(url, ready=False)
        return page

    def activate(self, page):
        """Brings the tab to the front, unless it is there: a window without its toolbars
        selects another tab only while they show (as it makes a new one, new_page)."""
        if self.front is page:
            return
        if self.targets() == [page.target]:
            # The one tab left is the one shown; after another tab closed itself (a page's
            # window.close) in a window without toolbars, Firefox fails to activate it
            # ("selectedBrowser is null").
            self.front = page
            return
        chrome = self.chrome_context() is not None
        if chrome:
            self.chrome(TOOLBARS, "the window with its toolbars", hidden=False)
        page.send("browsingContext.activate")
        if chrome:
            self.chrome(TOOLBARS, "the window without its toolbars", hidden=True)
        self.front = page

    def targets(self):
        """The ids of the browser's open tabs."""
        return [context["context"] for context in
                self.connection.command("browsingContext.getTree", {"maxDepth": 0})["contexts"]]

    def chrome_context(self):
        """The browser window's own (chrome) browsing context, for what only the browser's
        code can do; None without the remote agent's system access."""
        if not hasattr(self, "chrome_window"):
            try:
                contexts = self.connection.command("browsingContext.getTree",
                                                   {"maxDepth": 0, "moz:scope": "chrome"})["contexts"]
            except CommandError:
                contexts = []
            self.chrome_window = contexts[0]["context"] if contexts else None
        return self.chrome_window

    def chrome(self, body, what, **arguments):
        """Runs `body` as chrome code in the browser's window, with `arguments` as variables
        (JSON values), and returns its value; Unsupported without the remote agent's
        system access."""
        window = self.chrome_context()
        if window is None:
            raise Unsupported(f"{what} needs Firefox's remote system access, which it refused")
        declaration = f"async ({', '.join(arguments)}) => {{ {body} }}"
        result = self.connection.command("script.callFunction", {
            "functionDeclaration": declaration, "arguments": [local_value(v) for v in arguments.values()],
            "target": {"context": window}, "awaitPromise": True, "resultOwnership": "none"})
        if result.get("type") == "exception":
            raise TestFailure(f"{what} in Firefox's window: {result['exceptionDetails'].get('text')}")
        return python_value(result["result"])

    def close(self):
        self.end(lambda connection: connection.command("browser.close", timeout=5))


def origin_of(address):
    """The origin a page's address is of ("file://" for every file), None for the browser's own."""
    parts = urllib.parse.urlsplit(address)
    if parts.scheme not in PAGE_SCHEMES:
        return None
    if parts.scheme == "file":
        return "file://"
    if parts.scheme in ("data", "blob"):
        return origin_of(parts.path) if parts.scheme == "blob" else "data:"
    return f"{parts.scheme}://{parts.netloc}"


class Page(PageBase):
    """One tab, watched for faults from its creation."""

    AUTOMATION = "Firefox's automation"

    def __init__(self, browser, target):
        self.browser, self.target = browser, target
        self.connection = browser.connection
        self.faults = []
        self.notes = []  # what else the browser said of the page, printed with the result
        self.requests = []  # the URL of every request the page made, with its fragment if any
        self.origins = set()  # the origins of the pages it opened, for Firefox's stderr messages
        self.opened = 0  # when it last opened a page (time.monotonic()), 0 before
        self.touch = False
        self.set_viewport(*browser.viewport)

    # The protocol.

    def send(self, method, params=None, timeout=COMMAND_TIMEOUT):
        """A BiDi command for this tab (its "context" given)."""
        return self.connection.command(method, dict(params or {}, context=self.target), timeout)

    def on_event(self, method, params):
        if method == "log.entryAdded":
            level = params.get("level")
            if level in ("error", "warn"):
                if params.get("type") == "console":
                    text = " ".join(str(python_value(arg)) for arg in params.get("args", [])) or params.get("text")
                    self.faults.append(f"console.{params.get('method', level)}: {text}")
                else:
                    frames = (params.get("stackTrace") or {}).get("callFrames") or [{}]
                    where = f" ({frames[0].get('url', '')}:{frames[0].get('lineNumber', '')})" if frames[0] else ""
                    self.faults.append(f"{params.get('type')} {level}: {params.get('text')}{where}")
        elif method == "script.message" and params.get("channel") == VIOLATION_CHANNEL:
            self.faults.append(f"securitypolicyviolation: {python_value(params['data'])}")
        elif method == "network.beforeRequestSent":
            self.requests.append(params["request"]["url"])

    def check_faults(self):
        """Fails on the first fault the page has reported so far."""
        self.connection.pump(0.05)
        self.browser.take_engine_messages()
        if self.faults:
            raise Fault("the page reported: " + "; ".join(self.faults[:5]))

    def call(self, declaration, *arguments, await_promise=False, timeout=COMMAND_TIMEOUT, what=None):
        """The value of a function declaration called in the page with `arguments`."""
        result = self.send("script.callFunction", {
            "functionDeclaration": declaration, "arguments": [local_value(a) for a in arguments],
            "target": {"context": self.target}, "awaitPromise": await_promise, "resultOwnership": "none",
            "userActivation": False}, timeout=timeout)
        if result.get("type") == "exception":
            details = result["exceptionDetails"]
            raise TestFailure(f"evaluating {(what or declaration)[:80]!r}: {details.get('text')}")
        return python_value(result["result"])

    def evaluate(self, expression, await_promise=False, timeout=COMMAND_TIMEOUT):
        """The value of a JavaScript expression in the page (JSON-serialisable values). It
        is sent as a function's body: the page's Content-Security-Policy forbids eval."""
        return self.call(f"() => ({expression}\n)", await_promise=await_promise, timeout=timeout, what=expression)

    def chrome(self, body, what, **arguments):
        """Runs `body` as chrome code in the browser's window with `id` (this tab's BiDi id)
        and `arguments` as variables; Unsupported without the remote agent's system access."""
        return self.browser.chrome(body, what, id=self.target, **arguments)

    def open(self, url, ready=True, timeout=30):
        """Navigates to `url`, waits for the load, and for window.puissanceReady unless
        `ready` is false."""
        origin = origin_of(url)
        if origin:
            self.origins.add(origin)
        self.opened = time.monotonic()
        try:
            self.send("browsingContext.navigate", {"url": url, "wait": "complete"}, timeout=timeout)
        except CommandError as error:
            raise TestFailure(f"opening {url}: {error}") from None
        wait_for(lambda: self.evaluate("document.readyState") == "complete", timeout, f"{url} to load")
        if ready:
            self.wait_ready(url, timeout)
        self.check_faults()

    # Real input.

    def perform(self, *sources):
        self.send("input.performActions", {"actions": list(sources)})

    def key_actions(self, name, modifiers=()):
        """The keyboard's actions for a named key (NAMED_KEYS) or a character's key, with
        modifiers ("Shift", "Control", "Alt") held: Shift is held too for a character typed
        with it on a US keyboard, as a person does."""
        if name in NAMED_KEYS:
            value, shift = KEY_VALUES[name], False
        else:
            value, _, _, shift = key_of_character(name)
        held = list(modifiers) + (["Shift"] if shift and "Shift" not in modifiers else [])
        if "Shift" in held and value.isalpha() and len(value) == 1:
            value = value.upper()
        elif value.isalpha() and len(value) == 1:
            value = value.lower()
        actions = [{"type": "keyDown", "value": MODIFIER_VALUES[m]} for m in held]
        actions += [{"type": "keyDown", "value": value}, {"type": "keyUp", "value": value}]
        actions += [{"type": "keyUp", "value": MODIFIER_VALUES[m]} for m in reversed(held)]
        return actions

    def keys(self, actions):
        self.perform({"type": "key", "id": "keyboard", "actions": actions})

    def key(self, name, modifiers=()):
        """Presses and releases a named key or a character's key, with modifiers held."""
        self.keys(self.key_actions(name, modifiers))

    def press(self, *names, modifiers=()):
        for name in names:
            self.key(name, modifiers)

    def shortcut(self, character):
        """Ctrl and a letter: "a" selects all, "c" copies, "v" pastes, "z" undoes."""
        self.key(character, modifiers=("Control",))

    def type_text(self, text):
        """Types each character with its key on a US keyboard (one action sequence)."""
        self.keys([action for character in text for action in self.key_actions(character)])

    def insert_text(self, text):
        """Inserts text as one edit, without key events: BiDi has no input method, so the
        closest, document.execCommand('insertText') in the focused element, an edit the
        field's undo history and its `input` event (inputType "insertText") see alike. An
        element that takes no text (a read-only field) is left as it is, as by a person's
        input method."""
        self.evaluate(f"document.execCommand('insertText', false, {json.dumps(text)})", timeout=120)

    def pointer(self, actions, kind="mouse"):
        self.perform({"type": "pointer", "id": kind, "parameters": {"pointerType": kind}, "actions": actions})

    @staticmethod
    def move(x, y, duration=0):
        return {"type": "pointerMove", "x": x, "y": y, "origin": "viewport", "duration": duration}

    def click(self, x, y, count=1):
        actions = [self.move(x, y)]
        for _ in range(count):
            actions += [{"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]
        self.pointer(actions)

    def tap(self, x, y):
        """A finger's tap at (x, y): a touch that starts and ends there (after
        set_viewport(..., touch=True), or Unsupported)."""
        if not self.touch:
            raise Unsupported("a tap needs the touch screen of set_viewport(touch=True)")
        self.pointer([self.move(x, y), {"type": "pointerDown", "button": 0},
                      {"type": "pointerUp", "button": 0}], kind="touch")

    def drag(self, start, end, steps=5):
        """Presses the left button at `start`, moves to `end` in steps, releases it."""
        actions = [self.move(*start), {"type": "pointerDown", "button": 0}]
        for step in range(1, steps + 1):
            actions.append(self.move(start[0] + (end[0] - start[0]) * step / steps,
                                     start[1] + (end[1] - start[1]) * step / steps))
        self.pointer(actions + [{"type": "pointerUp", "button": 0}])

    # The device and the browser's settings, as every engine's driver names them.

    def set_viewport(self, width, height, touch=False, ratio=1):
        """The viewport in CSS pixels at `ratio` device pixels each; with `touch`, a phone's
        touch screen as the developer tools' responsive design mode makes it (chrome code):
        a coarse pointer that cannot hover, five touch points, touch events (their
        `ontouchstart` properties on the documents opened from then on) and overlay scroll
        bars."""
        size = {"viewport": {"width": width, "height": height}, "devicePixelRatio": ratio}
        try:
            self.send("browsingContext.setViewport", size, timeout=5)
        except CommandError:
            raise
        except TestFailure:
            # The command waits for the page's `resize` to the new size, which now and then
            # goes unanswered once the size is there: the size itself is what counts.
            if self.evaluate("[innerWidth, innerHeight]") != [width, height]:
                raise
            self.notes.append(f"browsingContext.setViewport to {width}×{height} gave no answer; the size is there")
        if touch or self.touch:
            self.chrome(f"""{BROWSING_CONTEXT}
                context.inRDMPane = touch;
                context.setRDMPaneMaxTouchPoints(touch ? 5 : 0);
                context.touchEventsOverride = touch ? 'enabled' : 'none';""", "a touch screen", touch=touch)
            self.touch = touch

    def prefer_scheme(self, scheme):
        """The system's colour scheme ("light" or "dark") from now on, for every tab: the
        profile's preferences of a browser started in it, set at run time (chrome code), so
        that the system colours change with `prefers-color-scheme` as on a desktop."""
        self.chrome("""for (const [name, value] of Object.entries(preferences)) Services.prefs.setIntPref(name, value);""",
                    "a colour scheme at run time", preferences=SCHEMES[scheme])
        wait_for(lambda: self.evaluate(f"matchMedia('(prefers-color-scheme: {scheme})').matches"), 5,
                 f"the {scheme} scheme in the open page")

    def grant_clipboard(self):
        """navigator.clipboard's readText and writeText without the paste prompt or a
        person's gesture: Firefox's preference for its tests of the clipboard."""
        self.chrome("Services.prefs.setBoolPref('dom.events.testing.asyncClipboard', true);", "the clipboard")

    def go_offline(self):
        """The tab's network off, as a device with none."""
        self.send("emulation.setNetworkConditions", {"networkConditions": {"type": "offline"}})

    # What the page shows.

    def capture(self, clip=None):
        """The PNG bytes of browsingContext.captureScreenshot: the viewport, or the clip
        (left, top, width, height) in document CSS pixels. The tab comes to the front first,
        as a person looks at it."""
        self.browser.activate(self)
        params = {"origin": "viewport", "format": {"type": "image/png"}}
        if clip:
            params = {"origin": "document", "format": {"type": "image/png"},
                      "clip": {"type": "box", "x": clip[0], "y": clip[1], "width": clip[2], "height": clip[3]}}
        return base64.b64decode(self.send("browsingContext.captureScreenshot", params)["data"])

    def screenshot(self, clip=None):
        """A Picture of the viewport, or of the clip (left, top, width, height)."""
        return Picture.from_png(self.capture(clip))

    def save_screenshot(self, path):
        with open(path, "wb") as out:
            out.write(self.capture())

    def ax_nodes(self, role=None, name=None):
        """The nodes that Firefox's accessibility gives that role and name (either may be
        None), as browsingContext.locateNodes gives them; what it leaves out of its tree
        (inert, hidden) is not there."""
        value = {}
        if role is not None:
            value["role"] = role
        if name is not None:
            value["name"] = name
        return self.send("browsingContext.locateNodes",
                         {"locator": {"type": "accessibility", "value": value}})["nodes"]

    def ax_properties(self, node):
        raise Unsupported("Firefox's automation tells no accessible value or state, only roles and names")

    def ax_element_id(self, node):
        """The id attribute of the element behind an accessibility node."""
        return (node.get("value", {}).get("attributes") or {}).get("id", "")

    def ax_click(self, role, name):
        """Clicks the middle of the one control with that role and accessible name, scrolled
        into the view first where it lies outside (a page taller than the view)."""
        nodes = self.ax_nodes(role, name)
        if len(nodes) != 1:
            raise TestFailure(f"{len(nodes)} accessible {role} named {name!r}, expected one")
        x, y = self.call("""(element) => { element.scrollIntoView({block: 'nearest', inline: 'nearest'});
            const r = element.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; }""",
                         nodes[0], what=f"the place of {role} {name!r}")
        self.click(x, y)


if __name__ == "__main__":
    import sys
    web = sys.argv[1] if len(sys.argv) > 1 else "/work/ref-web"
    started = time.monotonic()
    with Firefox() as browser:
        print(browser.version, f"started in {time.monotonic() - started:.2f} s")
        page = browser.new_page()
        begun = time.monotonic()
        page.open("file://" + os.path.abspath(os.path.join(web, "puissance.html")))
        print(f"opened in {time.monotonic() - begun:.2f} s; focus {page.focused()!r};"
              f" has focus {page.evaluate('document.hasFocus()')}")
        left, top, width, height = page.evaluate(
            "(() => { const r = document.getElementById('Edit9').getBoundingClientRect();"
            " return [r.left, r.top, r.width, r.height]; })()")
        page.click(left + width / 2, top + height / 2)
        page.shortcut("a")
        page.type_text("420")
        print("Edit9:", page.value("Edit9"), "focused:", page.focused())
        page.ax_click("button", "Calculer")
        print("values:", page.evaluate("[...document.querySelectorAll('input')].map(e => [e.id, e.value])"))
        picture = page.screenshot()
        print("screenshot", picture.width, picture.height, "requests", len(page.requests))
        page.check_faults()
        print("no faults;", f"{time.monotonic() - started:.2f} s in all")
