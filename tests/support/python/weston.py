"""weston's headless back end, for the tests that show the program on a Wayland desktop:
the accessibility test imports start_weston(), the package test runs `weston.py serve`.

weston gets a socket of the caller's choice in a runtime directory, the XDG_RUNTIME_DIR
of the programs shown on it, and logs to weston.log there; with XWayland it serves an X
display too, which it names in its log. Only the Python standard library is used; weston
is Debian's.
"""

import os
import re
import signal
import subprocess
import sys

from testing import ProgramEnded, TestFailure, leave_on_end_signals, stop, wait_for


def start_weston(runtime, socket, xwayland=False, timeout=15):
    """Starts weston on `socket` in the folder `runtime`, with XWayland if asked; returns
    (process, X display or None) once the socket and the X display are there. Fails
    with the log's end if weston ends first."""
    log_path = os.path.join(runtime, "weston.log")
    args = ["weston", "--backend=headless-backend.so", f"--socket={socket}", "--idle-time=0",
            f"--log={log_path}"] + (["--xwayland"] if xwayland else [])
    env = {name: value for name, value in os.environ.items() if name not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["XDG_RUNTIME_DIR"] = runtime
    server = subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)

    def log():
        try:
            with open(log_path, errors="replace") as text:
                return text.read()
        except OSError:
            return ""

    def ready():
        """(X display or None) once weston serves what was asked."""
        if server.poll() is not None:
            raise ProgramEnded(f"weston ended with status {server.returncode}: {log()[-2000:]}")
        if not os.path.exists(os.path.join(runtime, socket)):
            return None
        if not xwayland:
            return (None,)
        display = re.search(r"xserver listening on display (:\d+)", log())
        return (display.group(1),) if display else None

    try:
        (display,) = wait_for(ready, timeout, "weston to start")
    except BaseException:
        stop(server)
        raise
    return server, display


def serve(runtime, socket):
    """For shell scripts: starts weston, writes its socket's name as one line on standard
    output once it is ready, and keeps it until SIGTERM, SIGHUP or SIGINT; then stops it."""
    leave_on_end_signals()
    try:
        server, _ = start_weston(runtime, socket)
    except TestFailure as failure:
        sys.exit(str(failure))
    try:
        print(socket, flush=True)
        while True:
            signal.pause()
    finally:
        stop(server)


if __name__ == "__main__":
    if len(sys.argv) != 4 or sys.argv[1] != "serve":
        sys.exit("usage: weston.py serve RUNTIME_DIR SOCKET")
    serve(sys.argv[2], sys.argv[3])
