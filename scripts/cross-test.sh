#!/usr/bin/env bash
# Builds the core and its tests for arm64 and for s390x (big-endian) with Debian's cross
# compilers, the extended type left to the build to choose, and runs them under
# qemu-user: the GoogleTest suites, the fuzz replays, and the check of every case of the
# vector file that the x86 build wrote with the x87 type (default build/core-vectors.txt).
#   scripts/cross-test.sh [VECTOR_FILE]         build and test, in build-aarch64/, build-s390x/
#   scripts/cross-test.sh bench [VECTOR_FILE]   time the software type under each emulator
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bench=false
if [ "${1:-}" = bench ]; then
  bench=true
  shift
fi
vectors="$(realpath -m "${1:-$root/build/core-vectors.txt}")"
if [ ! -f "$vectors" ]; then
  echo "No vector file $vectors: build on x86 first (scripts/build.sh writes build/core-vectors.txt)." >&2
  exit 1
fi

for triple in aarch64-linux-gnu s390x-linux-gnu; do
  arch="${triple%%-*}"
  build="$root/build-$arch"
  cmake -S "$root" -B "$build" -G Ninja --toolchain "$root/cmake/toolchains/$triple.cmake" \
    -DPUISSANCE_BUILD_UI=OFF -DPUISSANCE_BUILD_BENCH=OFF -DPUISSANCE_VECTOR_FILE="$vectors" >/dev/null
  if $bench; then
    cmake --build "$build" --target core_vectors
    qemu-"$arch" -L "/usr/$triple" "$build/tests/core/core_vectors" bench "$vectors"
  else
    echo "== core on $arch under qemu-$arch"
    cmake --build "$build"
    ctest --test-dir "$build" --output-on-failure -j2
  fi
done
