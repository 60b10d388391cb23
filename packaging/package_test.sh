#!/usr/bin/env bash
# Builds the Debian package from a build directory, unpacks it into a scratch root and
# checks what a user would get: exactly the expected files, the desktop entry and the
# AppStream metadata valid as installed, the PNG icon the same picture as the windows'
# icon, dependencies computed from the program's libraries, and the installed program
# opening its main window on a virtual X server and ending from its "Quitter" button.
#
# Usage: package_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build="$(cd "$1" && pwd)"
source="$(cd "$2" && pwd)"
title="Estimation de la puissance d'un perso :"

work="$(mktemp -d)"
xvfb_pid=""
program_pid=""
cleanup() {
    # Only the processes this script started, by their ids.
    if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then
        kill "$program_pid" 2>/dev/null || true
        wait "$program_pid" 2>/dev/null || true
    fi
    if [ -n "$xvfb_pid" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
step() { echo "== $*"; }

for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli Xvfb xdotool xprop identify compare \
    readelf; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done

step "building the package"
# Into the scratch directory, so that a package built by hand in the build directory and
# a concurrent run never meet this one.
if ! (cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1); then
    cat "$work/cpack.log" >&2
    fail "cpack"
fi
shopt -s nullglob
debs=("$work"/out/puissance_*.deb)
shopt -u nullglob
[ ${#debs[@]} -eq 1 ] || fail "expected one puissance_*.deb, found ${#debs[@]}"
deb="${debs[0]}"
echo "$(basename "$deb")"

step "control fields"
[ "$(dpkg-deb -f "$deb" Package)" = puissance ] || fail "package name: $(dpkg-deb -f "$deb" Package)"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no maintainer"
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
# Computed by dpkg-shlibdeps from the program's libraries, never listed by hand.
grep -Eq '(^|, )libqt6widgets6( |,|$)' <<<"$depends" || fail "Depends does not name libqt6widgets6"
grep -Eq '(^|, )libc6( |,|$)' <<<"$depends" || fail "Depends does not name libc6"

step "contents"
root="$work/root"
dpkg-deb -x "$deb" "$root"
expected="./usr/bin/Puissance
./usr/share/applications/puissance.desktop
./usr/share/icons/hicolor/32x32/apps/puissance.png
./usr/share/icons/hicolor/scalable/apps/puissance.svg
./usr/share/metainfo/org.example.puissance.metainfo.xml"
actual="$(cd "$root" && find . -type f | LC_ALL=C sort)"
if [ "$actual" != "$expected" ]; then
    diff <(echo "$expected") <(echo "$actual") >&2 || true
    fail "the package's files differ from the expected list"
fi
[ -x "$root/usr/bin/Puissance" ] || fail "the program is not executable"
# Installed, it finds its libraries where the system keeps them, nowhere else.
! readelf -d "$root/usr/bin/Puissance" | grep -Eq 'RPATH|RUNPATH' || fail "the program carries a library search path"

step "desktop entry"
desktop="$root/usr/share/applications/puissance.desktop"
# Any output is a warning or an error: both fail.
report="$(desktop-file-validate "$desktop" 2>&1)" || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
grep -qx 'Exec=Puissance' "$desktop" || fail "Exec"
grep -qx 'Icon=puissance' "$desktop" || fail "Icon"
grep -qx "Name=${title% :}" "$desktop" || fail "Name"

step "AppStream metadata"
metainfo="$root/usr/share/metainfo/org.example.puissance.metainfo.xml"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
grep -q '<launchable type="desktop-id">puissance.desktop</launchable>' "$metainfo" || fail "launchable"

step "icons"
png="$root/usr/share/icons/hicolor/32x32/apps/puissance.png"
[ "$(identify -format '%m %wx%h' "$png")" = "PNG 32x32" ] || fail "PNG icon: $(identify -format '%m %wx%h' "$png")"
# compare prints the number of differing pixels on stderr and exits 1 when it is not 0.
differing="$(compare -metric AE "$source/ui/icons/MainIcon.xpm" "$png" null: 2>&1)" ||
    fail "the PNG icon differs from the window icon in $differing pixels"
[ "$differing" = 0 ] || fail "the PNG icon differs from the window icon: $differing"
cmp -s "$source/ui/icons/puissance.svg" "$root/usr/share/icons/hicolor/scalable/apps/puissance.svg" ||
    fail "the scalable icon is not ui/icons/puissance.svg"

step "starting the installed program"
# -displayfd: the server takes the first free display and says which once it is ready.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start"; }
    sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb gave no display"
export DISPLAY=":$(head -n 1 "$work/display")"
echo "display $DISPLAY"

QT_QPA_PLATFORM=xcb "$root/usr/bin/Puissance" >"$work/program.log" 2>&1 &
program_pid=$!
window=""
for _ in $(seq 150); do
    window="$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n 1 || true)"
    [ -n "$window" ] && break
    kill -0 "$program_pid" 2>/dev/null || { cat "$work/program.log" >&2; fail "the program ended early"; }
    sleep 0.1
done
[ -n "$window" ] || { cat "$work/program.log" >&2; fail "no window titled \"$title\" within 15 s"; }
echo "window $window: $(xdotool getwindowname "$window")"

# Docks match the window to the desktop entry by its class.
wm_class="$(xprop -id "$window" WM_CLASS)"
echo "$wm_class"
grep -q '"Puissance"$' <<<"$wm_class" || fail "WM_CLASS does not end in \"Puissance\""
grep -qx 'StartupWMClass=Puissance' "$desktop" || fail "StartupWMClass"
xprop -id "$window" _NET_WM_ICON | grep -q 'Icon (32 x 32)' || fail "the window carries no 32 x 32 icon"

step "closing it with Quitter"
# "Quitter" is at (482, 116), 75 x 25, in the client area.
ended=""
for _ in 1 2; do
    xdotool mousemove --window "$window" 519 128 click 1
    for _ in $(seq 50); do
        if ! kill -0 "$program_pid" 2>/dev/null; then
            ended=yes
            break
        fi
        sleep 0.1
    done
    [ -n "$ended" ] && break
done
[ -n "$ended" ] || fail "the program did not end after clicking Quitter"
status=0
wait "$program_pid" || status=$?
program_pid=""
[ "$status" -eq 0 ] || { cat "$work/program.log" >&2; fail "the program ended with status $status"; }

echo "all package checks passed"
