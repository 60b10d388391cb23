#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the whole suite in build/, then
# the core's tests again with the software extended type forced (build-soft/).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"

echo "== build and test (native extended type where available)"
BUILD_DIR="$root/build" "$root/scripts/build.sh"
ctest --test-dir "$root/build" --output-on-failure -j2

echo "== core tests with the software extended type"
BUILD_DIR="$root/build-soft" "$root/scripts/build.sh" -DPUISSANCE_SOFT_EXTENDED=ON -DPUISSANCE_BUILD_UI=OFF \
  -DPUISSANCE_BUILD_BENCH=OFF
ctest --test-dir "$root/build-soft" --output-on-failure -j2
