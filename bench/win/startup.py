#!/usr/bin/env python3
"""Start-up and memory of the Windows program against the bare window (BareWindow.exe),
both under wine in the same run; the program file's size; one "Calculer" timed.

Under one virtual X server (black root window, no window manager) and one wine server of
the run's own, started beforehand on that display (tests/support/python/wine_session.py: a
copy of the build's prefix), each program is started RUNS times, alternating, through
scripts/wine-run.sh. For each run:
  - start-up: time from exec to the first paint of the filled window: a point inside the
    pure Force field white and a point of the window's own background not black any more,
    polled every millisecond on the root window through Xlib (ctypes). The points come
    from a first, unmeasured start of each program, read by WinProbe.exe;
  - after one second: the private memory (Private_Clean + Private_Dirty of
    /proc/PID/smaps_rollup) of the process that runs the Windows program (wine's
    preloader, its command line the program's Windows path).
Prints each run, then the medians and their ratios to the bare window's (aim: at most
1.10), the program's size (aim: at most 400 KB) and CalculerBench's line (aim: under
50 us).

Usage: startup.py PROGRAM BARE_WINDOW PROBE [CALCULER_BENCH] [--runs N]
  (Puissance.exe, BareWindow.exe, WinProbe.exe and CalculerBench.exe of the Windows builds)
PYTHONPATH must name tests/support/python/, PUISSANCE_CONTROLS_JSON the build's
controls.json (scripts/bench.sh windows sets them).
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

from testing import stop
from wine_session import WINE_RUN, WineSession
from window_facts import LAYOUT, MAIN_TITLE
from xpixel import open_display, pixel

WHITE = 0xFFFFFF
BARE_TITLE = MAIN_TITLE + " (fenêtre nue)"


def windows_process(exe):
    """The pid of the process whose command line names the Windows program."""
    name = os.path.basename(exe).lower()
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as source:
                first = source.read().split(b"\0")[0].decode(errors="replace").lower()
        except OSError:
            continue
        if first.endswith(("\\" + name, "/" + name)):
            return int(entry)
    return None


def private_kib(pid):
    total = 0
    with open(f"/proc/{pid}/smaps_rollup") as rollup:
        for line in rollup:
            if line.startswith(("Private_Clean:", "Private_Dirty:")):
                total += int(line.split()[1])
    return total


def probe_points(session, exe, title):
    """Starts the program once (unmeasured) and returns the two screen points to watch:
    inside the pure Force field, right of its text, and the window's background."""
    process = session.start_wine([exe], log_name="calibration.log")
    try:
        state = session.wait_probe(title, lambda s: s.main["visible"], timeout=60)
        field = state.control(LAYOUT.client_rect(LAYOUT.statistic("Force")[0]), "Edit")
        x, y = state.main["client"][:2]
        fx, fy, fw, fh = field["rect"]
        return (x + fx + fw - 6, y + fy + fh // 2), (x + 2, y + 2)
    finally:
        session.stop_process(process)
        time.sleep(1)


def measure(session, display, root, exe, points):
    field, background = points
    if pixel(display, root, *field) != 0 or pixel(display, root, *background) != 0:
        raise RuntimeError("the probe points are not black before start")
    start = time.perf_counter()
    process = subprocess.Popen([WINE_RUN, exe], env=session.env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        while pixel(display, root, *field) != WHITE or pixel(display, root, *background) == 0:
            if process.poll() is not None:
                raise RuntimeError(f"{exe} ended early")
            if time.perf_counter() - start > 60:
                raise RuntimeError(f"{exe} showed nothing in 60 s")
            time.sleep(0.001)
        startup_ms = (time.perf_counter() - start) * 1000
        time.sleep(1.0)
        pid = windows_process(exe)
        if pid is None:
            raise RuntimeError(f"no process runs {exe}")
        return {"first paint (ms)": startup_ms, "private memory (KiB)": private_kib(pid)}
    finally:
        stop(process)
        pid = windows_process(exe)
        if pid:
            os.kill(pid, 15)
        deadline = time.perf_counter() + 10
        while (pixel(display, root, *field) != 0 or windows_process(exe)) and time.perf_counter() < deadline:
            time.sleep(0.01)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("bare")
    parser.add_argument("probe")
    parser.add_argument("calculer", nargs="?")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--program-title", default=MAIN_TITLE, help="the program's main window's caption")
    arguments = parser.parse_args()
    program, bare = os.path.abspath(arguments.program), os.path.abspath(arguments.bare)

    session = WineSession(probe=os.path.abspath(arguments.probe), server_args=("-br",))
    name = session.start()
    try:
        session.wine_server_start()
        display, root = open_display(name)
        points = {bare: probe_points(session, bare, BARE_TITLE), program: probe_points(session, program, arguments.program_title)}
        if points[bare] != points[program]:
            print(f"note: the probe points differ: bare {points[bare]}, program {points[program]}")
        results = {program: [], bare: []}
        for run in range(arguments.runs):
            for exe in (bare, program):
                results[exe].append(measure(session, display, root, exe, points[exe]))
                print(f"run {run + 1} {os.path.basename(exe)}: "
                      + ", ".join(f"{k} {v:.0f}" for k, v in results[exe][-1].items()), flush=True)

        print(f"\nmedian of {arguments.runs} runs under wine  |  program  |  bare window  |  ratio (aim <= 1.10)")
        for key in results[program][0]:
            mine = statistics.median(r[key] for r in results[program])
            theirs = statistics.median(r[key] for r in results[bare])
            print(f"{key:28s} {mine:10.1f} {theirs:10.1f}   {mine / theirs:.3f}")
        size = os.path.getsize(program)
        stripped = os.path.join(session.workdir, "stripped.exe")
        subprocess.run(["x86_64-w64-mingw32-strip", "-o", stripped, program], check=False)
        stripped_size = os.path.getsize(stripped) if os.path.exists(stripped) else size
        print(f"{os.path.basename(program)}: {size / 1000:.0f} KB as built, {stripped_size / 1000:.0f} KB stripped"
              " (aim: at most 400 KB)")
        if arguments.calculer:
            _, out = session.wine([os.path.abspath(arguments.calculer)], timeout=300)
            print(out.strip() + " (aim: under 50000 ns)")
    finally:
        session.stop()


if __name__ == "__main__":
    sys.exit(main())
