"""What every test script shares, whatever it drives (an X server, weston, a browser):
the failure type, waiting for a condition under a time limit, a bound on a whole run,
stopping a process, and the pixels of a picture.

    deadline = bound_run(60)
    try:
        window = wait_for(find_window, 10, "the main window", deadline=deadline)
        picture = Picture.from_file("main.png")
        if picture.pixel(3, 3) != (255, 255, 255):
            raise TestFailure(...)
    finally:
        unbound_run()

Nothing here knows a display server or a browser; only the Python standard library is
used.

The scripts import this module and the others they share (xsession.py, weston.py,
window_facts.py, worked_example.py...) from tests/support/python/, beside the C++
tests' shared headers in tests/support/; PYTHONPATH names it: CTest sets it
for every Python test it registers (tests/PythonTests.cmake), scripts/test.sh and
scripts/bench.sh for the scripts they run. By hand:
    PYTHONPATH=tests/support/python python3 tests/ui/e2e_test.py build/ui/Puissance
"""

import argparse
import itertools
import signal
import struct
import subprocess
import sys
import time
import traceback
import zlib


class TestFailure(Exception):
    """A check failed; the message says what was expected and what was seen."""


class Unsupported(Exception):
    """The browser or system under test cannot do what the test needs (touch input, a
    coarse pointer, a permission): the test is skipped, and says why."""


SKIP_STATUS = 77  # a script's exit status when every test it ran was skipped (CTest's SKIP_RETURN_CODE)


class ProgramEnded(TestFailure):
    """The program is gone: no point in waiting any longer for anything."""


def wait_for(predicate, timeout, what, interval=0.05, deadline=None):
    """Polls predicate() until it returns a true value, which is returned.

    Fails after `timeout` seconds, or at `deadline` (a time.monotonic() value) if that
    comes first; `what` describes the awaited condition, or is a function that describes
    it at that time. A probe that raises TestFailure is retried; ProgramEnded is not."""
    limit = time.monotonic() + timeout
    if deadline is not None:
        limit = min(limit, max(deadline, time.monotonic() + 0.1))
    last_error = None
    while True:
        try:
            value = predicate()
            if value:
                return value
        except ProgramEnded:
            raise
        except TestFailure as error:
            last_error = error
        if time.monotonic() >= limit:
            detail = f" (last probe: {last_error})" if last_error else ""
            if callable(what):
                what = what()
            raise TestFailure(f"timed out after {timeout:.0f} s waiting for {what}{detail}")
        time.sleep(interval)


def stop(process, timeout=5):
    """Asks a process to end (SIGTERM) and kills it if it is still there after `timeout`
    seconds; returns its exit code. A process that has ended already, or None, is left
    as it is."""
    if process is None:
        return None
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
    return process.returncode


def bound_run(time_limit):
    """Bounds a test run: a run that goes over its limit (plus 5 s), or a SIGTERM from
    the test driver, raises TestFailure, so that the clean-up still runs. Returns the
    deadline for the checks; unbound_run() lifts the bound before the clean-up."""
    def interrupted(signum, _frame):
        if signum == signal.SIGALRM:
            raise TestFailure(f"the run did not end within {time_limit + 5:.0f} s")
        raise TestFailure(f"stopped by signal {signum}")

    signal.signal(signal.SIGTERM, interrupted)
    signal.signal(signal.SIGALRM, interrupted)
    signal.alarm(int(time_limit) + 5)
    return time.monotonic() + time_limit


def unbound_run():
    signal.alarm(0)
    signal.signal(signal.SIGTERM, signal.SIG_IGN)  # let the clean-up finish


def leave_on_end_signals():
    """Makes SIGTERM, SIGHUP and SIGINT end the script with SystemExit(0), so that the
    clean-up of a `serve` command runs whichever signal ends it."""
    def leave(_signum, _frame):
        raise SystemExit(0)

    for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
        signal.signal(number, leave)


class TestRunner:
    """A script's tests, each a function registered under a name and run on its own, in
    the script's own way (a browser of its own, a fresh program...):

        tests = TestRunner(time_limit=90)

        @tests.test(opened="site")
        def WorkedExampleOverHttp(session):
            "The worked example on the site served over HTTP."
            ...

        if __name__ == "__main__":
            sys.exit(tests.main(__doc__, start, add_arguments))

    `SCRIPT --list` prints the names, one a line (CMake registers a CTest entry for each);
    `SCRIPT [ARGUMENTS] [TEST...]` runs the tests named, or all in the order they were
    registered, each bounded by the time limit: it prints each one's name with the first
    line of its description, then PASS or FAIL with the failure, and a count at the end.
    A test fails on TestFailure and on any other exception, with its traceback."""

    def __init__(self, time_limit):
        self.time_limit = time_limit
        self.tests = {}  # name -> (function, description, options)

    def add(self, name, function, description=None, **options):
        """Registers `function` under `name`; `options` are handed to the run with it."""
        self.tests[name] = (function, description or function.__doc__ or name, options)

    def test(self, **options):
        """A decorator that registers a function under its own name, described by its
        docstring."""
        def register(function):
            self.add(function.__name__, function, **options)
            return function
        return register

    def main(self, description, start, add_arguments=None, argv=None):
        """Reads the command line: the script's own arguments (add_arguments(parser)
        adds them), then the tests' names. start(arguments) prepares the run and returns
        the function that runs one test, run(name, function, options). Returns the exit
        status: 0 when every test passed."""
        argv = sys.argv[1:] if argv is None else argv
        if "--list" in argv:  # before the script's own arguments, which the list needs not
            print("\n".join(self.tests))
            return 0
        parser = argparse.ArgumentParser(description=description.split("\n\n")[0])
        if add_arguments:
            add_arguments(parser)
        parser.add_argument("tests", nargs="*", metavar="TEST", help="the tests to run (all without any)")
        parser.add_argument("--list", action="store_true", help="print the tests' names, one a line")
        arguments = parser.parse_intermixed_args(argv)
        names = arguments.tests or list(self.tests)
        unknown = [name for name in names if name not in self.tests]
        if unknown:
            parser.error(f"unknown tests {unknown}: --list names them")
        run = start(arguments)
        failed = skipped = 0
        for name in names:
            function, description, options = self.tests[name]
            print(f"{name}: {description.strip().splitlines()[0]}", flush=True)
            bound_run(self.time_limit)
            try:
                run(name, function, options)
                print(f"PASS {name}", flush=True)
            except Unsupported as reason:
                skipped += 1
                print(f"SKIP {name}: {reason}", flush=True)
            except TestFailure as error:
                failed += 1
                print(f"FAIL {name}: {error}", flush=True)
            except Exception:  # noqa: BLE001  (a fault of the test itself still fails the run)
                failed += 1
                traceback.print_exc()
                print(f"FAIL {name}", flush=True)
            finally:
                unbound_run()
        print(f"{len(names) - failed - skipped} passed, {failed} failed, {skipped} skipped", flush=True)
        if failed:
            return 1
        return SKIP_STATUS if skipped == len(names) else 0


PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
# Samples per pixel of each PNG colour type: grey, RGB, palette, grey and alpha, RGBA.
PNG_CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


class Picture:
    """The pixels of a PNG as 8-bit RGB (alpha dropped; 16-bit samples rounded to 8 bits):
    any colour type, 1 to 16 bits per sample, not interlaced. Made from a file (from_file) or from the bytes of one
    (from_png)."""

    def __init__(self, width, height, rows):
        self.width, self.height = width, height
        self.rows = rows  # one bytes object of 3 * width per row, top first

    @classmethod
    def from_file(cls, path):
        with open(path, "rb") as source:
            data = source.read()
        try:
            return cls.from_png(data)
        except TestFailure as failure:
            raise TestFailure(f"{path}: {failure}") from None

    @classmethod
    def from_png(cls, png):
        if png[:8] != PNG_SIGNATURE:
            raise TestFailure("not a PNG")
        position, compressed, palette, header = 8, [], b"", None
        while position < len(png):
            length, kind = struct.unpack(">I4s", png[position:position + 8])
            body = png[position + 8:position + 8 + length]
            position += 12 + length
            if kind == b"IHDR":
                header = struct.unpack(">IIBBBBB", body)
            elif kind == b"PLTE":
                palette = body
            elif kind == b"IDAT":
                compressed.append(body)
            elif kind == b"IEND":
                break
        if header is None:
            raise TestFailure("a PNG without a header")
        width, height, depth, colour, _, _, interlace = header
        if colour not in PNG_CHANNELS or depth not in (1, 2, 4, 8, 16) or interlace:
            raise TestFailure(f"a PNG of depth {depth}, colour type {colour}, interlace {interlace}")
        bits = PNG_CHANNELS[colour] * depth
        stride = (width * bits + 7) // 8
        step = max(bits // 8, 1)  # the bytes between a byte and the same byte of the pixel before
        raw = zlib.decompress(b"".join(compressed))
        if len(raw) < height * (stride + 1):
            raise TestFailure(f"{len(raw)} bytes of pixels for {width}x{height}")
        rows, previous = [], bytes(stride)
        for y in range(height):
            start = y * (stride + 1)
            line = unfilter(raw[start], raw[start + 1:start + 1 + stride], previous, step)
            rows.append(to_rgb(line, width, depth, colour, palette))
            previous = line
        return cls(width, height, rows)

    def pixel(self, x, y):
        """(red, green, blue) at (x, y)."""
        return tuple(self.rows[y][3 * x:3 * x + 3])

    def differences(self, other, ignore=()):
        """How many pixels differ from another picture of the same size, outside the
        rectangles (x, y, width, height) in `ignore`."""
        if (self.width, self.height) != (other.width, other.height):
            raise TestFailure(f"pictures of different sizes: {self.width}x{self.height} and "
                              f"{other.width}x{other.height}")
        count = 0
        for y, (mine, theirs) in enumerate(zip(self.rows, other.rows)):
            if mine == theirs:
                continue
            for x in range(self.width):
                if any(rx <= x < rx + rw and ry <= y < ry + rh for rx, ry, rw, rh in ignore):
                    continue
                count += mine[3 * x:3 * x + 3] != theirs[3 * x:3 * x + 3]
        return count


def unfilter(kind, line, previous, step):
    """One row of a PNG with its filter undone (None, Sub, Up, Average or Paeth); `step`
    is the distance in bytes from a byte to the same byte of the pixel on its left."""
    if kind == 0:
        return bytes(line)
    if kind == 2:
        return bytes((a + b) & 0xFF for a, b in zip(line, previous))
    if kind == 1:
        # Each byte adds the one `step` before it: a running sum of each channel.
        out = bytearray(len(line))
        for channel in range(step):
            out[channel::step] = bytes(total & 0xFF for total in itertools.accumulate(line[channel::step]))
        return bytes(out)
    out = bytearray(line)
    if kind == 3:
        for i in range(step):
            out[i] = (out[i] + (previous[i] >> 1)) & 0xFF
        for i in range(step, len(out)):
            out[i] = (out[i] + ((out[i - step] + previous[i]) >> 1)) & 0xFF
    elif kind == 4:
        for i in range(step):  # nothing on the left: the byte above predicts
            out[i] = (out[i] + previous[i]) & 0xFF
        for i in range(step, len(out)):
            left, above, corner = out[i - step], previous[i], previous[i - step]
            to_left, to_above, to_corner = abs(above - corner), abs(left - corner), abs(left + above - 2 * corner)
            if to_left <= to_above and to_left <= to_corner:
                predictor = left
            elif to_above <= to_corner:
                predictor = above
            else:
                predictor = corner
            out[i] = (out[i] + predictor) & 0xFF
    else:
        raise TestFailure(f"unknown PNG filter {kind}")
    return bytes(out)


def to_rgb(line, width, depth, colour, palette):
    """A row of unfiltered samples as 8-bit RGB."""
    if depth == 16:
        samples = bytes((((high << 8) | low) * 255 + 32767) // 65535 for high, low in zip(line[0::2], line[1::2]))
    elif depth == 8:
        samples = line
    else:
        per_byte, mask = 8 // depth, (1 << depth) - 1
        samples = bytes((byte >> (8 - depth * (k + 1))) & mask for byte in line for k in range(per_byte))
        if colour == 0:
            samples = bytes(value * 255 // mask for value in samples)
    if colour == 2:
        return bytes(samples[:3 * width])
    if colour == 6:
        return b"".join(samples[i:i + 3] for i in range(0, 4 * width, 4))
    if colour == 3:
        return b"".join(palette[3 * index:3 * index + 3] for index in samples[:width])
    greys = samples[:width] if colour == 0 else samples[0:2 * width:2]
    return bytes(value for grey in greys for value in (grey, grey, grey))


class Progress:
    """Numbers and prints the steps, so that a failure names the one it happened in."""

    def __init__(self):
        self.number = 0
        self.name = "start-up"
        self.started = time.monotonic()

    def __call__(self, name):
        self.number += 1
        self.name = name
        print(f"[{time.monotonic() - self.started:5.1f}s] step {self.number}: {name}", flush=True)

    def note(self, text):
        print(f"            {text}", flush=True)

    def where(self):
        return f"step {self.number} ({self.name})"
