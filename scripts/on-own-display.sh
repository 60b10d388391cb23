#!/usr/bin/env bash
# Runs a command on a virtual X server of its own and stops the server after it:
#   scripts/on-own-display.sh [-screen WxHxD] COMMAND [ARGS...]
# Xvfb picks a free display number itself (-displayfd), so that runs started together
# never meet on one server, as two runs of xvfb-run -a can. Exits with the command's code.
set -euo pipefail
screen=1024x768x24
if [ "${1:-}" = "-screen" ]; then
  screen="$2"
  shift 2
fi
folder="$(mktemp -d)"
mkfifo "$folder/display"
exec 4<>"$folder/display" # opened both ways: neither side waits for the other to open it
# The server's output goes nowhere: it must not hold the caller's output open after us.
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 "$screen" 3>"$folder/display" </dev/null >/dev/null 2>&1 4>&- &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$folder"' EXIT
if ! read -r -t 20 -u 4 number || [ -z "$number" ]; then
  echo "Xvfb gave no display within 20 s" >&2
  exit 1
fi
exec 4>&-
unset XAUTHORITY WAYLAND_DISPLAY
set +e
DISPLAY=":$number" "$@"
exit $?
