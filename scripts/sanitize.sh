#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer (any report is
# fatal) in build-asan/ and runs the test suite there. The end-to-end tests, which start
# the program under a virtual X server, run in the ordinary build only.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$(nproc)}"
"$root/scripts/build.sh" asan
# The sanitizers' settings (fatal reports, leak suppressions) are in the test preset.
cd "$root" && ctest --preset asan
