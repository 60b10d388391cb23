#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test:
#   1. the whole suite (core, widgets on the offscreen platform, the program end to end
#      under a virtual X server, the package) in build/; only the tests that drive the
#      program under a virtual X server get a second try;
#   2. the program as the run command builds it (the package preset: optimised, one
#      compile per library, on x86 without the software type), in build-package/, driven
#      end to end under a virtual X server;
#   3. the core's tests again with the software extended type forced, in build-soft/,
#      and the core on arm64 and s390x under qemu (scripts/cross-test.sh), each held to
#      the vectors that build/ wrote with the x87 type;
#   4. the web page (the web workflow, in build-web/), the core's vector checker in
#      WebAssembly under node and in headless Chromium, held to the vectors that build/
#      wrote with the x87 type, and the page driven in Chromium, Firefox and WebKit;
#      only the tests that drive a browser get a second try;
#   5. the release (scripts/release.sh --check --work-tree): every file of dist/ built
#      twice from the work tree, in two folders of different names one after the other,
#      each file's version read back, and the two sets compared byte for byte;
#   6. each fuzz target for FUZZ_SECONDS (default 60), in build-fuzz/, and meanwhile
#   7. the whole suite but the tests that start the program on an X server, with ASan
#      and UBSan, in build-asan/, and
#   8. the Windows program (build-windows/, cross-built with mingw-w64): in a new wine
#      prefix made once for the run, the core's and the form's tests and the x86 vectors
#      under wine64; the program as scripts/windows.sh hands it out (build-windows-release/)
#      read back (manifest, version, icon, font, Windows' protections, imports, size), its
#      zip opened and its MSI installed and removed by wine's msiexec; then
#      the tests that drive the program under wine on a virtual X server, which alone get
#      a second try. Stages 6, 7 and 8 run side by side: fuzzing keeps one core busy for
#      a fixed time and the Windows tests wait on wine and the X server much of theirs;
#      the reports of 6 and 8 follow the sanitizer suite's.
# One stage alone: scripts/test.sh STAGE, STAGE one of default (1), package (2), soft (3),
# web (4), release (5), fuzz (6), asan (7) or windows (8), after the same set-up. Stages 3, 4 and 8
# read the vectors that stage 1 writes (build/core-vectors.txt): stage 1 first, once.
set -euo pipefail
cd "$(dirname "$0")/.."
stages=(default package soft web release fuzz asan windows)
usage() {
  local IFS='|'
  echo "usage: scripts/test.sh [${stages[*]}] (no stage: every stage)" >&2
}
stage="${1:-}"
known=""
[ -z "$stage" ] && known=yes
for name in "${stages[@]}"; do
  [ "$stage" = "$name" ] && known=yes
done
if [ $# -gt 1 ] || [ -z "$known" ]; then
  usage
  exit 2
fi
# Every core runs tests, unless CTEST_PARALLEL_LEVEL says otherwise.
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$(nproc)}"
scripts/setup.sh test

default_stage() {
  echo "== build and test"
  scripts/build.sh default
  ctest --preset default
  echo "== tests on a virtual display server"
  ctest --preset display
}

package_stage() {
  echo "== the program as the run command builds it, end to end"
  scripts/build.sh package
  # "Is this x86?" is also decided in core/CMakeLists.txt, core/ExtendedFormat.h and scripts/setup.sh.
  case "$(dpkg --print-architecture)" in
    amd64 | i386)
      if grep -q '^Boost_DIR:' build-package/CMakeCache.txt; then
        echo "The program alone looked for Boost on x86, where it computes with long double." >&2
        exit 1
      fi ;;
  esac
  # Tried twice, as the tests above that drive the program on a display server.
  ctest --preset package
}

soft_stage() {
  echo "== core tests with the software extended type"
  scripts/build.sh soft
  ctest --preset soft
  scripts/cross-test.sh
}

web_stage() {
  echo "== the web page in WebAssembly, in Chromium, Firefox and WebKit"
  cmake --workflow --preset web
  cmake --build --preset web-tests
  ctest --preset web
  ctest --preset browser
}

# The Windows stage: a new wine prefix for each run, made before the first test
# (scripts/wine-run.sh makes it on first use: wineboot --init, then waits for the wine
# server), after any wine server still running on the last run's prefix has ended; the
# prefix without the host's fonts is made new by the first test that asks for it.
windows_stage() {
  local prefix
  # The prefix of the tests, and the one without the host's fonts (scripts/wine-run.sh).
  for prefix in "$(scripts/wine-run.sh --prefix)" "$(PUISSANCE_WINE_HOST_FONTS=none scripts/wine-run.sh --prefix)"; do
    if [ -d "$prefix" ]; then
      WINEPREFIX="$prefix" /usr/lib/wine/wineserver -k </dev/null >/dev/null 2>&1 || true
    fi
    rm -rf "$prefix" "$prefix.lock"
  done
  local start=$SECONDS
  scripts/build.sh windows
  scripts/wine-run.sh cmd.exe /c exit </dev/null >/dev/null 2>&1
  ctest --preset windows
  ctest --preset windows-display
  echo "Windows stage: $((SECONDS - start)) s"
}

release_stage() {
  echo "== the release, built twice"
  scripts/release.sh --check --work-tree
}

fuzz_stage() {
  echo "== fuzzing"
  scripts/fuzz.sh
}

asan_stage() {
  echo "== address and undefined-behaviour sanitizers"
  scripts/sanitize.sh
}

if [ -n "$stage" ]; then
  [ "$stage" = windows ] && echo "== the Windows program under wine64"
  "${stage}_stage"
  echo "== the stage $stage passed"
  exit 0
fi

default_stage
package_stage
soft_stage
web_stage
release_stage

# Fuzzing keeps one core busy for its fixed time, and the Windows tests wait on wine and
# the X server; the sanitizer build and suite use the rest meanwhile. The fuzzers' and
# the Windows stage's reports follow the sanitizer suite's.
echo "== fuzzing and the Windows program, beside the sanitizer build (their reports follow)"
fuzz_log="$(mktemp)"
scripts/fuzz.sh >"$fuzz_log" 2>&1 &
fuzz=$!
windows_log="$(mktemp)"
(windows_stage) >"$windows_log" 2>&1 &
windows=$!
trap 'kill "$fuzz" "$windows" 2>/dev/null || true' EXIT

echo "== address and undefined-behaviour sanitizers"
sanitize_status=0
scripts/sanitize.sh || sanitize_status=$?

fuzz_status=0
wait "$fuzz" || fuzz_status=$?
windows_status=0
wait "$windows" || windows_status=$?
trap - EXIT
echo "== fuzzing"
cat "$fuzz_log"
rm -f "$fuzz_log"
echo "== the Windows program under wine64"
cat "$windows_log"
rm -f "$windows_log"
if [ "$sanitize_status" -ne 0 ] || [ "$fuzz_status" -ne 0 ] || [ "$windows_status" -ne 0 ]; then
  echo "Failed: sanitizer suite exit $sanitize_status, fuzzing exit $fuzz_status," \
    "Windows stage exit $windows_status." >&2
  exit 1
fi
echo "== every stage passed"
