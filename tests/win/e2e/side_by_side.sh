#!/usr/bin/env bash
# Pictures of the three programs after the worked example, to look at side by side: the
# Windows program under wine (in wine's virtual desktop, with the frame wine draws, and
# without a window manager, its client area alone), the Linux program (its client area)
# and the page in headless Chromium; then one picture of the three client areas side by
# side (ImageMagick). Each picture comes from its end-to-end test's own screenshot.
#   tests/win/e2e/side_by_side.sh [OUT_DIR]        (default /work/shots)
# Needs build-windows (Puissance.exe, WinProbe.exe, controls.json), build/ui/Puissance
# with build/controls.json, and, for the page, build-web/web (skipped without it).
set -euo pipefail
root="$(cd "$(dirname "$0")/../../.." && pwd)"
out="$(realpath -m "${1:-/work/shots}")"
mkdir -p "$out"
w="$root/build-windows"

echo "== the Windows program under wine"
for test in VirtualDesktop NoWindowManager; do
  PYTHONPATH="$root/tests/support/python" PUISSANCE_CONTROLS_JSON="$w/controls.json" \
    python3 "$root/tests/win/e2e/e2e_test.py" --program "$w/win/Puissance.exe" \
      --probe "$w/tests/win/e2e/WinProbe.exe" --screenshots "$out/windows" "$test"
done
cp "$out/windows/VirtualDesktop/main-results.png" "$out/windows-framed.png"
cp "$out/windows/NoWindowManager/main-results.png" "$out/windows.png"

echo "== the Linux program"
PYTHONPATH="$root/tests/support/python" PUISSANCE_CONTROLS_JSON="$root/build/controls.json" \
  PUISSANCE_APP_ID=org.example.puissance \
  python3 "$root/tests/ui/e2e_test.py" "$root/build/ui/Puissance" --wm none --screenshot "$out/linux.png"

pictures=("$out/windows.png" "$out/linux.png")
if [ -f "$root/build-web/web/puissance.html" ]; then
  echo "== the page"
  PYTHONPATH="$root/tests/support/python:$root/tests/web" \
    /usr/bin/python3 "$root/tests/web/page_test.py" "$root/build-web/web" WorkedExample --screenshots "$out/web"
  cp "$out/web/WorkedExample.png" "$out/web.png"
  pictures+=("$out/web.png")
else
  echo "== no build-web/web: the page is left out"
fi
convert "${pictures[@]}" -bordercolor white -border 6 -background white -gravity north +append +repage "$out/side-by-side.png"
echo "written: $out/windows-framed.png ${pictures[*]} $out/side-by-side.png"
