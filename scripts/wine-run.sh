#!/usr/bin/env bash
# Runs a Windows program under wine64, quietly, in the project's wine prefix: the
# emulator of the Windows build's tests (cmake/toolchains/mingw-w64-x86_64.cmake).
#   scripts/wine-run.sh PROGRAM.exe [ARGS...]
# The prefix is WINEPREFIX, by default build-windows/wineprefix. The first run makes it
# (wineboot --init, then waits for the wine server to settle); scripts/test.sh removes it
# at the start of its Windows stage, so that each test run starts from a new one.
# With PUISSANCE_WINE_HOST_FONTS=none, wine finds none of the host's fonts, only its own
# and those a program brings: fontconfig reads tests/win/fonts/no-fonts.conf, which names
# one folder without fonts, and the prefix is one of its own, by default
# build-windows/wineprefix-no-host-fonts, made under that configuration (a prefix made
# with the host's fonts lists them in its registry, where wine finds them again).
#   scripts/wine-run.sh --prefix: prints the prefix it would run in, and makes nothing; the
#   prefix's path is written here only, and the scripts that copy or remove it ask for it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ "${PUISSANCE_WINE_HOST_FONTS:-}" = none ]; then
  export FONTCONFIG_FILE="$root/tests/win/fonts/no-fonts.conf"
  export WINEPREFIX="${WINEPREFIX:-$root/build-windows/wineprefix-no-host-fonts}"
fi
export WINEPREFIX="${WINEPREFIX:-$root/build-windows/wineprefix}"
if [ "${1:-}" = --prefix ]; then
  echo "$WINEPREFIX"
  exit 0
fi
export WINEDEBUG="${WINEDEBUG:--all}"
# In the C locale, whatever the caller's: wine takes the prefix's language, its folders'
# and registry's names and the Windows user locale from it when it makes the prefix, and
# its own messages at every run, and the tests read all of those.
export LC_ALL=C.UTF-8
# No Mono or Gecko download prompt: the program needs neither.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine="$(command -v wine64)"

server="$(dirname "$wine")/wineserver"
# Under a lock, so that tests started together never make the prefix or start the server
# twice. Whatever is started here outlives this program: it gets neither the lock (the
# next test would wait for the server to end) nor the caller's output (ctest waits for
# every holder of a test's output to end).
mkdir -p "$(dirname "$WINEPREFIX")"
exec 9>"$WINEPREFIX.lock"
flock 9
if [ ! -f "$WINEPREFIX/.made" ]; then
  rm -rf "$WINEPREFIX"
  "$wine" wineboot --init </dev/null >/dev/null 2>&1 9>&-
  "$server" -w 9>&-
  touch "$WINEPREFIX/.made"
fi
# One wine server and its services for the whole run, kept for a minute after the last
# program: a new server for each test would cost seconds each. It says 0 when it started.
if "$server" -p60 </dev/null >/dev/null 2>&1 9>&-; then
  "$wine" wineboot </dev/null >/dev/null 2>&1 9>&-
fi
exec 9>&-
exec "$wine" "$@"
