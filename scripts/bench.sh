#!/usr/bin/env bash
# Builds and runs the benchmarks: Google Benchmark for the core and for a full
# "Calculer" on the offscreen window, then start-up, memory and idle wake-ups of the
# program against a minimal reference window under a virtual X server (and the start-up
# in instructions under callgrind, bench/startup_instructions.py); then the web page's
# figures in headless Chromium (bench/web_bench.py).
#   scripts/bench.sh windows [--runs N]: the Windows program instead, under wine: start-up
#   to the first paint and private memory against a bare window with the same controls
#   (bench/win/startup.py), the program file's size, and one "Calculer" (CalculerBench).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ "${1:-}" = windows ]; then
  shift
  # The Windows build checks its core against the vectors of the default build.
  [ -f "$root/build/core-vectors.txt" ] || "$root/scripts/build.sh" default
  # The program as users get it (the release build, without the tests' software type);
  # the yardstick and the tools from the test build.
  (cd "$root" && cmake --preset windows >/dev/null &&
    cmake --build --preset windows --target BareWindow CalculerBench WinProbe win_controls_json &&
    cmake --preset windows-release >/dev/null && cmake --build --preset windows-release --target Puissance)
  w="$root/build-windows"
  export PYTHONPATH="$root/tests/support/python" PUISSANCE_CONTROLS_JSON="$w/controls.json"
  exec python3 "$root/bench/win/startup.py" "$root/build-windows-release/win/Puissance.exe" "$w/bench/win/BareWindow.exe" \
    "$w/tests/win/e2e/WinProbe.exe" "$w/bench/win/CalculerBench.exe" "$@"
fi
"$root/scripts/setup.sh" test
"$root/scripts/build.sh" default
"$root/build/bench/core_bench"
QT_QPA_PLATFORM=offscreen "$root/build/bench/ui_bench"
# The scripts' shared modules and the window's rows, as CTest gives them to the tests
# (tests/support/python/testing.py, tests/support/python/window_facts.py).
export PYTHONPATH="$root/tests/support/python:$root/tests/web" PUISSANCE_CONTROLS_JSON="$root/build/controls.json"
python3 "$root/bench/startup_idle.py" "$root/build/ui/Puissance" "$root/build/bench/ReferenceWindow" "$@"
# The same start against the same window in instructions (callgrind): a figure that the
# machine's load does not move.
python3 "$root/bench/startup_instructions.py" "$root/build/ui/Puissance" "$root/build/bench/ReferenceWindow"
(cd "$root" && cmake --workflow --preset web >/dev/null)
/usr/bin/python3 "$root/bench/web_bench.py" "$root/build-web/web"
