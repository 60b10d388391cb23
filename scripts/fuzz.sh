#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# in build-fuzz/, and runs each for FUZZ_SECONDS (default 60) from its committed corpus.
# A failing input is saved in tests/fuzz/regressions/<target>/, where the ordinary test
# suite replays it: commit it with the fix.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"
seconds="${FUZZ_SECONDS:-60}"

"$root/scripts/build.sh" fuzz

for target in field_text power stat_fields; do
  echo "== fuzzing $target for ${seconds}s"
  work="$(mktemp -d)"
  regressions="$root/tests/fuzz/regressions/$target"
  mkdir -p "$regressions"
  "$build/tests/fuzz/${target}_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$regressions/" "$work" "$root/tests/fuzz/corpus/$target" 2>&1 | tail -n 12
  rm -rf "$work"
done
