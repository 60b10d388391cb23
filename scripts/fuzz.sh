#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# in build-fuzz/, and runs each for FUZZ_SECONDS (default 60) from its committed corpus.
# A failing input is saved in tests/fuzz/regressions/<target>/, where the ordinary test
# suite replays it: commit it with the fix. Each fuzzer's whole log is kept in
# build-fuzz/fuzz-work/<target>/fuzz.log, beside the inputs it found; its end is shown.
# One input that runs for more than 10 s is a failure too (libFuzzer's own limit, 20
# minutes, is far past the run): every target's input takes well under a millisecond.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"
seconds="${FUZZ_SECONDS:-60}"

"$root/scripts/build.sh" fuzz

# One fuzz target per corpus folder (tests/fuzz/CMakeLists.txt checks that each target
# has one).
for corpus in "$root"/tests/fuzz/corpus/*/; do
  target="$(basename "$corpus")"
  echo "== fuzzing $target for ${seconds}s"
  work="$build/fuzz-work/$target"
  rm -rf "$work"
  mkdir -p "$work/corpus"
  regressions="$root/tests/fuzz/regressions/$target"
  mkdir -p "$regressions"
  status=0
  "$build/tests/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$regressions/" "$work/corpus" "$root/tests/fuzz/corpus/$target" >"$work/fuzz.log" 2>&1 \
    || status=$?
  tail -n 12 "$work/fuzz.log"
  if [ "$status" -ne 0 ]; then
    echo "$target failed (exit $status); the whole log: $work/fuzz.log" >&2
    exit "$status"
  fi
done
