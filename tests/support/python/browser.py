"""What every engine's driver gives in the same way: devtools.py (Chromium), bidi.py
(Firefox) and webdriver.py (WebKit) each make a browser class on BrowserBase and a page
class on PageBase, and write only what their protocol does its own way (page_test.py's
docstring and the drivers' say what the interface is).

A page's query that the engine's automation has no way to make raises Unsupported, with
`AUTOMATION` naming that automation in the reason; a driver that has it overrides the
method."""

import json
import os
import queue
import shutil
import signal
import subprocess
import threading
import time

from testing import TestFailure, Unsupported


class SocketConnection:
    """One WebSocket to a browser (DevTools, BiDi), whose receive(limit, what) takes in
    one message or raises TestFailure when none comes before `limit`."""

    def pump(self, seconds):
        """Takes in the events that arrive within `seconds`."""
        limit = time.monotonic() + seconds
        while time.monotonic() < limit:
            try:
                self.receive(limit, "events")
            except TestFailure:
                return

    def close(self):
        try:
            self.socket.close()
        except OSError:
            pass


class BrowserBase:
    """A browser of its own, closed on the way out of a with block."""

    def listening_address(self, marker, name, protocol):
        """The address the browser just started (`process`, called `name`) prints on its
        standard error after `marker` ("DevTools listening on "), read by the driver's
        drain(lines), which keeps every line in `log` and puts each in `lines`, then None
        at the end. Fails, with the log's end, if the browser ends first or prints no
        `protocol` address within 30 s."""
        lines = queue.Queue()
        threading.Thread(target=self.drain, args=(lines,), daemon=True).start()
        limit = time.monotonic() + 30
        while True:
            try:
                line = lines.get(timeout=max(0.01, limit - time.monotonic()))
            except queue.Empty:
                self.close()
                raise TestFailure(f"{name} did not print its {protocol} address within 30 s:\n"
                                  + "".join(self.log[-20:])) from None
            if line is None:
                self.close()
                raise TestFailure(f"{name} ended at start:\n" + "".join(self.log[-20:]))
            if line.startswith(marker):
                return line[len(marker):].strip()

    def end(self, ask_to_close):
        """Ends a browser driven over one WebSocket (`connection`) in its own process group
        (`process`) with a profile folder of its own (`profile`): asked to close through
        its protocol (ask_to_close(connection)), killed if it is still there 10 s later,
        its profile removed."""
        connection = getattr(self, "connection", None)
        if connection is not None:
            try:
                ask_to_close(connection)
            except (TestFailure, OSError, connection.websocket.WebSocketException):
                pass
            connection.close()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(self.process.pid, signal.SIGKILL)  # its own process group (start_new_session)
            self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()


class PageBase:
    AUTOMATION = "this engine's automation"

    def focused(self):
        """The id of the focused element (document.activeElement), '' for none."""
        return self.evaluate("document.activeElement ? document.activeElement.id : ''")

    def value(self, element_id):
        return self.evaluate(f"document.getElementById({json.dumps(element_id)}).value")

    def wait_ready(self, url, timeout):
        """Waits for window.puissanceReady, the Promise the page sets and settles once it
        takes input."""
        state = self.evaluate("""(async () => {
            if (!(window.puissanceReady instanceof Promise)) return 'no window.puissanceReady Promise';
            await window.puissanceReady; return 'ready'; })()""", await_promise=True, timeout=timeout)
        if state != "ready":
            raise TestFailure(f"{url}: {state}")

    def ax_find(self, role, name):
        """The one element with that role and accessible name: its id."""
        nodes = self.ax_nodes(role, name)
        if len(nodes) != 1:
            raise TestFailure(f"{len(nodes)} accessible {role} named {name!r}, expected one")
        return self.ax_element_id(nodes[0])

    # What only some engines' automation can tell.

    def manifest(self):
        raise Unsupported(f"{self.AUTOMATION} reads no web app manifest")

    def installability_errors(self):
        raise Unsupported(f"{self.AUTOMATION} has no installability check")

    def background_colours(self, selector):
        raise Unsupported(f"{self.AUTOMATION} has no query of the colours behind a text")

    def audit_issues(self):
        raise Unsupported(f"{self.AUTOMATION} has no audits of the browser's own")
