#!/usr/bin/env bash
# Builds the core and its tests for arm64 and for s390x (big-endian) with Debian's cross
# compilers, the extended type left to the build to choose, and runs them under
# qemu-user: the GoogleTest suites, the fuzz replays, and the check of every case of the
# vector file that the x86 build wrote with the x87 type, build/core-vectors.txt.
# The presets "aarch64" and "s390x" of CMakePresets.json name the toolchain files and
# the vector file.
#   scripts/cross-test.sh         build and test, in build-aarch64/, build-s390x/
#   scripts/cross-test.sh bench   time the software type under each emulator
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$(nproc)}"
bench=false
[ "${1:-}" = bench ] && bench=true
vectors="$root/build/core-vectors.txt"
if [ ! -f "$vectors" ]; then
  echo "No vector file $vectors: build on x86 first (scripts/build.sh writes build/core-vectors.txt)." >&2
  exit 1
fi

cd "$root"
for arch in aarch64 s390x; do
  cmake --preset "$arch" >/dev/null
  if $bench; then
    cmake --build --preset "$arch" --target core_vectors
    qemu-"$arch" -L "/usr/$arch-linux-gnu" "build-$arch/tests/core/core_vectors" bench "$vectors"
  else
    echo "== core on $arch under qemu-$arch"
    cmake --build --preset "$arch"
    ctest --preset "$arch"
  fi
done
