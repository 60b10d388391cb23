#!/usr/bin/env bash
# Builds and runs the benchmarks: Google Benchmark for the core and for a full
# "Calculer" on the offscreen window, then start-up, memory and idle wake-ups of the
# program against a minimal reference window under a virtual X server; then the web page's
# figures in headless Chromium (bench/web_bench.py).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh" test
"$root/scripts/build.sh" default
"$root/build/bench/core_bench"
QT_QPA_PLATFORM=offscreen "$root/build/bench/ui_bench"
# The scripts' shared modules and the window's rows, as CTest gives them to the tests
# (tests/testing.py, tests/window_facts.py).
export PYTHONPATH="$root/tests:$root/tests/web" PUISSANCE_CONTROLS_JSON="$root/build/controls.json"
python3 "$root/bench/startup_idle.py" "$root/build/ui/Puissance" "$root/build/bench/ReferenceWindow" "$@"
(cd "$root" && cmake --workflow --preset web >/dev/null)
/usr/bin/python3 "$root/bench/web_bench.py" "$root/build-web/web"
