#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test:
#   1. the whole suite (core, widgets on the offscreen platform, the program end to end
#      under a virtual X server, the package) in build/; only the tests that drive the
#      program under a virtual X server get a second try;
#   2. the core's tests again with the software extended type forced, in build-soft/,
#      and the core on arm64 and s390x under qemu (scripts/cross-test.sh), each held to
#      the vectors that build/ wrote with the x87 type;
#   3. each fuzz target for FUZZ_SECONDS (default 60), in build-fuzz/;
#   4. the whole suite but the tests that start the program on an X server, with ASan
#      and UBSan, in build-asan/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test

echo "== build and test"
scripts/build.sh default
ctest --preset default
echo "== tests on a virtual display server"
ctest --preset display

echo "== core tests with the software extended type"
scripts/build.sh soft -DPUISSANCE_VECTOR_FILE="$PWD/build/core-vectors.txt"
ctest --preset soft
scripts/cross-test.sh build/core-vectors.txt

echo "== fuzzing"
scripts/fuzz.sh

echo "== address and undefined-behaviour sanitizers"
scripts/sanitize.sh
