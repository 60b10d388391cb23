#!/usr/bin/env python3
"""Instructions executed up to the first paint, the program against the minimal reference
window: a start-up figure that does not move with the machine's load.

Under one virtual X server (black root window, no window manager), each program is
started RUNS times, alternating, under valgrind's callgrind (which counts the
instructions it runs). As in startup_idle.py, the window's first pixel at its top-left
client corner tells the first paint; the program is then ended at once by SIGQUIT, whose
default action Qt leaves alone, so that callgrind writes its totals without the exit
work. What runs between the paint and the signal is the idle event loop: a few thousand
instructions against tens of millions. Prints each run, then the medians and their
ratio to the reference's: a change that slows the start shows there whatever else the
machine is doing.

Usage: startup_instructions.py PROGRAM REFERENCE [--runs N]
PYTHONPATH must name tests/ (scripts/bench.sh sets it).
"""
import argparse
import os
import resource
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from window_facts import MAIN_OUTER
from xsession import XSession
from xpixel import open_display, pixel


def no_core_file():
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


def totals(path):
    """The Ir total of a callgrind output file."""
    with open(path) as output:
        for line in output:
            if line.startswith("totals:"):
                return int(line.split()[1])
    raise RuntimeError(f"no totals in {path}")


def measure(program, display, root, environment, output):
    probe = (MAIN_OUTER[0] + 3, MAIN_OUTER[1] + 3)
    if pixel(display, root, *probe) != 0:
        raise RuntimeError("the probe point is not black before start")
    process = subprocess.Popen(
        ["valgrind", "--tool=callgrind", f"--callgrind-out-file={output}", program],
        env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=no_core_file)
    start = time.perf_counter()
    try:
        while pixel(display, root, *probe) == 0:
            if process.poll() is not None:
                raise RuntimeError(f"{program} ended early")
            if time.perf_counter() - start > 120:
                raise RuntimeError(f"{program} showed nothing in 120 s under callgrind")
            time.sleep(0.001)
        process.send_signal(signal.SIGQUIT)
        process.wait(timeout=60)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    deadline = time.perf_counter() + 5
    while pixel(display, root, *probe) != 0 and time.perf_counter() < deadline:
        time.sleep(0.01)
    return totals(output)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("reference")
    parser.add_argument("--runs", type=int, default=3)
    arguments = parser.parse_args()

    session = XSession(screen=(1024, 768), server_args=("-br",))
    name = session.start()
    try:
        display, root = open_display(name)
        environment = dict(os.environ, DISPLAY=name)
        environment.pop("QT_QPA_PLATFORM", None)
        results = {"program": [], "reference": []}
        with tempfile.TemporaryDirectory() as directory:
            for run in range(arguments.runs):
                for label, path in (("reference", arguments.reference), ("program", arguments.program)):
                    count = measure(path, display, root, environment, os.path.join(directory, f"{label}.{run}"))
                    results[label].append(count)
                    print(f"run {run + 1} {label}: {count} instructions to the first paint", flush=True)
        program = statistics.median(results["program"])
        reference = statistics.median(results["reference"])
        print(f"\nmedian of {arguments.runs} runs  |  program  |  reference  |  ratio")
        print(f"{'instructions to the first paint':40s} {program:12.0f} {reference:12.0f}   {program / reference:.3f}")
    finally:
        session.stop()


if __name__ == "__main__":
    sys.exit(main())
