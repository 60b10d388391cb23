#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test:
#   1. the whole suite (core, widgets on the offscreen platform, the program end to end
#      under a virtual X server) in build/;
#   2. the core's tests again with the software extended type forced, in build-soft/;
#   3. each fuzz target for FUZZ_SECONDS (default 60), in build-fuzz/;
#   4. the whole suite but the tests that start the program on an X server, with ASan
#      and UBSan, in build-asan/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh" test

echo "== build and test"
BUILD_DIR="$root/build" "$root/scripts/build.sh"
# Tests that drive the real program under a virtual X server get one retry.
ctest --test-dir "$root/build" --output-on-failure -j2 --repeat until-pass:2

echo "== core tests with the software extended type"
BUILD_DIR="$root/build-soft" "$root/scripts/build.sh" -DPUISSANCE_SOFT_EXTENDED=ON -DPUISSANCE_BUILD_UI=OFF \
  -DPUISSANCE_BUILD_BENCH=OFF
ctest --test-dir "$root/build-soft" --output-on-failure -j2

echo "== fuzzing"
"$root/scripts/fuzz.sh"

echo "== address and undefined-behaviour sanitizers"
"$root/scripts/sanitize.sh"
