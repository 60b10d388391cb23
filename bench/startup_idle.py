#!/usr/bin/env python3
"""Start-up, memory and idle wake-ups of the program against a minimal reference window.

Under one virtual X server (black root window, no window manager), each program is
started RUNS times, alternating. For each run:
  - start-up: time from exec to the first pixel of the window's own background at the
    window's top-left client corner (mapped and painted), polled every millisecond
    through Xlib (ctypes);
  - after one second: resident and proportional memory (VmRSS, Pss) and thread count;
  - wake-ups: context switches of all its threads over ten idle seconds with the caret
    in a field (the window focused), then over ten more seconds, after the first twelve
    without input (the caret's blink has stopped), then with the keyboard focus
    elsewhere (X focus on the root window).
Prints the median of each figure, and its ratio to the reference's.

Usage: startup_idle.py PROGRAM REFERENCE [--runs N] [--idle-seconds S]
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

from window_facts import MAIN_OUTER
from testing import stop
from xsession import XSession
from xpixel import X11, PointerRoot, open_display, pixel


def context_switches(pid):
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as status:
                for line in status:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(line.split()[1])
        except FileNotFoundError:
            pass
    return total


def status_field(pid, name):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(name + ":"):
                return int(line.split()[1])
    return 0


def pss_kib(pid):
    try:
        with open(f"/proc/{pid}/smaps_rollup") as rollup:
            for line in rollup:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except FileNotFoundError:
        pass
    return 0


def measure(program, display, root, environment, idle_seconds):
    # Just inside the client area of the main window (the reference window opens at the
    # same place), without a window manager.
    probe = (MAIN_OUTER[0] + 3, MAIN_OUTER[1] + 3)
    if pixel(display, root, *probe) != 0:
        raise RuntimeError("the probe point is not black before start")
    start = time.perf_counter()
    process = subprocess.Popen([program], env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        while pixel(display, root, *probe) == 0:
            if process.poll() is not None:
                raise RuntimeError(f"{program} ended early")
            if time.perf_counter() - start > 20:
                raise RuntimeError(f"{program} showed nothing in 20 s")
            time.sleep(0.001)
        startup_ms = (time.perf_counter() - start) * 1000
        time.sleep(1.0)
        figures = {
            "start-up to painted (ms)": startup_ms,
            "resident memory (KiB)": status_field(process.pid, "VmRSS"),
            "proportional memory (KiB)": pss_kib(process.pid),
            "threads": status_field(process.pid, "Threads"),
        }
        # Caret in a field: the window was activated at start and a line edit has focus.
        before = context_switches(process.pid)
        time.sleep(idle_seconds)
        figures[f"wake-ups per {idle_seconds:g} s, caret in a field"] = context_switches(process.pid) - before
        # Still in the field, past the ten seconds without input after which the caret
        # stops blinking.
        time.sleep(max(0.0, 12.0 - idle_seconds))
        before = context_switches(process.pid)
        time.sleep(idle_seconds)
        figures[f"wake-ups per {idle_seconds:g} s, caret in a field, idle"] = context_switches(process.pid) - before
        # Focus elsewhere: the X focus moves to the root window; let the change settle,
        # and let 35 s pass since the start: the program's main thread wakes once about
        # 31 s after its start (before the caret change too), and the reference's extra
        # threads end about then; neither is a cost of idling.
        X11.XSetInputFocus(display, PointerRoot, 0, 0)
        X11.XSync(display, 0)
        time.sleep(max(1.0, 35.0 - (time.perf_counter() - start)))
        before = context_switches(process.pid)
        time.sleep(idle_seconds)
        figures[f"wake-ups per {idle_seconds:g} s, unfocused"] = context_switches(process.pid) - before
        return figures
    finally:
        stop(process)
        deadline = time.perf_counter() + 5
        while pixel(display, root, *probe) != 0 and time.perf_counter() < deadline:
            time.sleep(0.01)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("reference")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--idle-seconds", type=float, default=10.0)
    arguments = parser.parse_args()

    # A black root window (-br): the measurement watches a root pixel for the window.
    session = XSession(screen=(1024, 768), server_args=("-br",))
    name = session.start()
    try:
        display, root = open_display(name)
        environment = dict(os.environ, DISPLAY=name)
        environment.pop("QT_QPA_PLATFORM", None)

        results = {"program": [], "reference": []}
        for run in range(arguments.runs):
            for name, path in (("reference", arguments.reference), ("program", arguments.program)):
                results[name].append(measure(path, display, root, environment, arguments.idle_seconds))
                print(f"run {run + 1} {name}: " + ", ".join(f"{k} {v:.0f}" for k, v in results[name][-1].items()),
                      flush=True)

        print(f"\nmedian of {arguments.runs} runs  |  program  |  reference  |  ratio")
        for key in results["program"][0]:
            program = statistics.median(r[key] for r in results["program"])
            reference = statistics.median(r[key] for r in results["reference"])
            ratio = f"{program / reference:.3f}" if reference else ("1.000" if program == 0 else "inf")
            print(f"{key:40s} {program:10.1f} {reference:10.1f}   {ratio}")
    finally:
        session.stop()


if __name__ == "__main__":
    sys.exit(main())
