#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# in build-fuzz/, and runs each for FUZZ_SECONDS (default 60) from its committed corpus.
# A failing input is saved in tests/fuzz/regressions/<target>/, where the ordinary test
# suite replays it: commit it with the fix.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"
seconds="${FUZZ_SECONDS:-60}"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DPUISSANCE_FUZZ=ON -DPUISSANCE_BUILD_UI=OFF \
  -DPUISSANCE_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all" >/dev/null
cmake --build "$build" --target field_text_fuzz power_fuzz stat_fields_fuzz

for target in field_text power stat_fields; do
  echo "== fuzzing $target for ${seconds}s"
  work="$(mktemp -d)"
  regressions="$root/tests/fuzz/regressions/$target"
  mkdir -p "$regressions"
  "$build/tests/fuzz/${target}_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$regressions/" "$work" "$root/tests/fuzz/corpus/$target" 2>&1 | tail -n 12
  rm -rf "$work"
done
