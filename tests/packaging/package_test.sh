#!/usr/bin/env bash
# Builds the Debian package from a build directory, unpacks it into a scratch root and
# checks what a user would get: exactly the expected files, lintian's checks passed
# without an error or a warning, the copyright file carrying LICENSE, a changelog and a
# release list of this version and of one day, the desktop entry and the AppStream
# metadata valid as installed and naming each other, the PNG icon the same picture as the
# windows' icon, dependencies computed from the program's libraries plus the font and the
# icon engine, and the installed program opening its main window on a virtual X server,
# with the class and icons docks use, and ending from its "Quitter" button; then the same
# program on Wayland (weston's headless back end), with the entry's name as application id.
#
# Usage: PUISSANCE_APP_ID=ID package_test.sh BUILD_DIR SOURCE_DIR
#   ID is the application id, which CTest passes from the top CMakeLists.txt.
set -euo pipefail

build="$(cd "$1" && pwd)"
source="$(cd "$2" && pwd)"
component_id="${PUISSANCE_APP_ID:?the application id (CTest sets it)}"
# A figure of the windows as every display test reads it: tests/support/python/window_facts.py, from the
# rows the build wrote.
fact() {
    PYTHONPATH="$source/tests/support/python" PUISSANCE_CONTROLS_JSON="$build/controls.json" \
        /usr/bin/python3 -c 'import sys, window_facts; print(getattr(window_facts, sys.argv[1]))' "$1"
}
title="$(fact MAIN_TITLE)"

work="$(mktemp -d)"
xvfb_pid=""
weston_pid=""
program_pid=""
cleanup() {
    # Only the processes this script started, by their ids.
    if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then
        kill "$program_pid" 2>/dev/null || true
        wait "$program_pid" 2>/dev/null || true
    fi
    for server_pid in "$xvfb_pid" "$weston_pid"; do
        if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
            kill "$server_pid" 2>/dev/null || true
            wait "$server_pid" 2>/dev/null || true
        fi
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
step() { echo "== $*"; }

# Runs a command every 0.1 s until it succeeds; fails when `seconds` have passed, or as
# soon as the process `pid` ends (with the end of its log), unless pid is "-".
wait_until() {
    local what=$1 seconds=$2 pid=$3 log=$4 tries
    shift 4
    for ((tries = seconds * 10; tries > 0; tries--)); do
        "$@" && return 0
        if [ "$pid" != - ] && ! kill -0 "$pid" 2>/dev/null; then
            tail -n 20 "$log" >&2
            fail "process $pid ended while waiting for $what"
        fi
        sleep 0.1
    done
    fail "no $what within $seconds s"
}

for tool in cpack dpkg-deb dpkg-shlibdeps lintian desktop-file-validate appstreamcli Xvfb xdotool xprop identify \
    compare readelf weston; do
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
# Not linked, so listed by hand: the face the windows are drawn with, and the plugin that
# draws the icon from its scalable picture.
grep -Eq '(^|, )fonts-dejavu-extra( |,|$)' <<<"$depends" || fail "Depends does not name fonts-dejavu-extra"
grep -Eq '(^|, )libqt6svg6( |,|$)' <<<"$depends" || fail "Depends does not name libqt6svg6"
[ "$(dpkg-deb -f "$deb" Recommends)" = qt6-wayland ] || fail "Recommends: $(dpkg-deb -f "$deb" Recommends)"

step "lintian"
# Any error or warning fails; the informational and pedantic notes are shown too.
lintian --display-info --pedantic --fail-on error,warning "$deb" || fail "lintian"

step "contents"
root="$work/root"
dpkg-deb -x "$deb" "$root"
expected="./usr/games/Puissance
./usr/share/applications/$component_id.desktop
./usr/share/doc/puissance/changelog.Debian.gz
./usr/share/doc/puissance/copyright
./usr/share/icons/hicolor/32x32/apps/puissance.png
./usr/share/icons/hicolor/scalable/apps/puissance.svg
./usr/share/lintian/overrides/puissance
./usr/share/man/man6/Puissance.6.gz
./usr/share/metainfo/$component_id.metainfo.xml"
actual="$(cd "$root" && find . -type f | LC_ALL=C sort)"
if [ "$actual" != "$expected" ]; then
    diff <(echo "$expected") <(echo "$actual") >&2 || true
    fail "the package's files differ from the expected list"
fi
program="$root/usr/games/Puissance"
[ -x "$program" ] || fail "the program is not executable"
# A game, where Debian puts games.
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "section: $(dpkg-deb -f "$deb" Section)"
# Installed, it finds its libraries where the system keeps them, nowhere else.
! LC_ALL=C.UTF-8 readelf -d "$program" | grep -Eq 'RPATH|RUNPATH' || fail "the program carries a library search path"

step "copyright and changelog"
# LICENSE's notice and text, every line of it, in the copyright file.
copyright="$root/usr/share/doc/puissance/copyright"
grep -qx "Copyright: $(sed -n 's/^Copyright (c) //p' "$source/LICENSE")" "$copyright" || fail "copyright notice"
grep -qx 'License: Expat' "$copyright" || fail "the copyright file names no Expat (MIT) licence"
while IFS= read -r line; do
    [ -z "$line" ] || grep -qxF -- " $line" "$copyright" || fail "the copyright file lacks: $line"
done < <(sed '1,/^Copyright/d' "$source/LICENSE")
version="$(dpkg-deb -f "$deb" Version)"
top="$(zcat "$root/usr/share/doc/puissance/changelog.Debian.gz" | head -n 1)"
[[ "$top" == "puissance ($version) "* ]] || fail "the changelog starts with \"$top\", not version $version"

step "desktop entry"
desktop="$root/usr/share/applications/$component_id.desktop"
# Any output is a warning or an error: both fail.
report="$(desktop-file-validate "$desktop" 2>&1)" || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
grep -qx 'Exec=Puissance' "$desktop" || fail "Exec"
grep -qx 'Icon=puissance' "$desktop" || fail "Icon"
# Docks label the entry with its Name: the application title, as on the windows' class.
grep -qx "Name=Puissance" "$desktop" || fail "Name"
grep -qx "GenericName=${title% :}" "$desktop" || fail "GenericName"

step "AppStream metadata"
metainfo="$root/usr/share/metainfo/$component_id.metainfo.xml"
# Clean means no issue at all, pedantic notes included. An error or a warning makes the
# exit status non-zero; the notes below them do not, so they are read from the YAML
# report, one "- tag:" entry per issue (its keys and tags are never translated, whatever
# the locale; its explanations may be).
report="$(appstreamcli validate --pedantic --no-net --format yaml "$metainfo" 2>&1)" ||
    fail "appstreamcli validate: $report"
echo "$report"
! grep -q '^- tag:' <<<"$report" || fail "appstreamcli validate: $report"
# The metadata and the desktop entry name each other: the component id is the entry's id.
grep -q "<id>$component_id</id>" "$metainfo" || fail "component id"
grep -q "<launchable type=\"desktop-id\">$component_id.desktop</launchable>" "$metainfo" || fail "launchable"
# The release list carries this version.
grep -Eq "<release version=\"${version%-*}\" date=\"[0-9]{4}-[0-9]{2}-[0-9]{2}\"/>" "$metainfo" ||
    fail "no release $version in the metadata"
# The changelog, which writes its date as Debian does, names the release list's day.
released="$(sed -n 's/.*<release version="[^"]*" date="\([^"]*\)".*/\1/p' "$metainfo")"
changed="$(zcat "$root/usr/share/doc/puissance/changelog.Debian.gz" | sed -n 's/^ -- .*>  //p' | head -n 1)"
[ "$(date -u -d "$changed" +%F)" = "$released" ] || fail "the changelog's date \"$changed\" is not the release's, $released"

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
# The tests' shared virtual X server: it names its display once it is ready.
/usr/bin/python3 "$source/tests/support/python/xsession.py" serve >"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_until "display from Xvfb" 10 "$xvfb_pid" "$work/xvfb.log" test -s "$work/display"
export DISPLAY="$(head -n 1 "$work/display")"
echo "display $DISPLAY"

QT_QPA_PLATFORM=xcb "$program" >"$work/program.log" 2>&1 &
program_pid=$!
window=""
find_window() {
    window="$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n 1 || true)"
    [ -n "$window" ]
}
wait_until "window titled \"$title\"" 15 "$program_pid" "$work/program.log" find_window
echo "window $window: $(xdotool getwindowname "$window")"

# Docks match the window to the desktop entry by its class.
wm_class="$(xprop -id "$window" WM_CLASS)"
echo "$wm_class"
startup_class="$(sed -n 's/^StartupWMClass=//p' "$desktop")"
grep -q "\"$startup_class\"\$" <<<"$wm_class" || fail "WM_CLASS does not end in the entry's \"$startup_class\""
grep -q "\"$(sed -n 's/^Name=//p' "$desktop")\"\$" <<<"$wm_class" || fail "WM_CLASS is not the entry's Name"
# The icon from its scalable picture, at the sizes Qt offers a window manager.
icons="$(xprop -id "$window" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')"
echo "_NET_WM_ICON: $icons"
for size in 16 32 64 128; do
    grep -q "Icon ($size x $size)" <<<"$icons" || fail "the window carries no $size x $size icon"
done

step "closing it with Quitter"
# Once the window has the keyboard, the program has handled its showing: a click in the
# middle of "Quitter" (its rectangle in the client area) reaches the button.
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null || true)" = "$window" ]; }
wait_until "keyboard focus in the window" 10 "$program_pid" "$work/program.log" has_focus
read -r x y width height < <(fact QUITTER_RECT | tr -d '(),')
xdotool mousemove --window "$window" $((x + width / 2)) $((y + height / 2)) click 1
program_ended() { ! kill -0 "$program_pid" 2>/dev/null; }
wait_until "end of the program after a click on Quitter" 5 - - program_ended
status=0
wait "$program_pid" || status=$?
program_pid=""
[ "$status" -eq 0 ] || { cat "$work/program.log" >&2; fail "the program ended with status $status"; }

step "the installed program on Wayland"
# Without an X server: the program opens on Wayland, and docks find the installed entry
# by the application id, which must be the entry's file name.
runtime="$work/runtime"
mkdir -m 700 "$runtime"
# The tests' shared weston: it names its socket once it is ready.
/usr/bin/python3 "$source/tests/support/python/weston.py" serve "$runtime" puissance-package >"$work/socket" 2>"$work/weston.log" &
weston_pid=$!
wait_until "socket from weston" 20 "$weston_pid" "$work/weston.log" test -s "$work/socket"
env -u DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=puissance-package \
    XDG_SESSION_TYPE=wayland WAYLAND_DEBUG=client "$program" >"$work/wayland.log" 2>&1 &
program_pid=$!
app_id=""
read_app_id() {
    app_id="$(sed -n 's/.*xdg_toplevel@[0-9]*\.set_app_id("\(.*\)").*/\1/p' "$work/wayland.log" | head -n 1)"
    [ -n "$app_id" ]
}
wait_until "application id on Wayland" 15 "$program_pid" "$work/wayland.log" read_app_id
echo "application id: $app_id"
[ "$app_id.desktop" = "$(basename "$desktop")" ] || fail "application id \"$app_id\" is not the entry's name"
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=""

echo "all package checks passed"
