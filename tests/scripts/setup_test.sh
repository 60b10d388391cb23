#!/usr/bin/env bash
# scripts/setup.sh in a scratch world whose dpkg-query, id, sudo and apt-get are small
# programs of this test: which packages it installs for each list, with which apt
# options, what reaches apt-get through sudo (which, like the real one, starts the
# command with a cleared environment), and the one sentence it ends with when it cannot
# install.
#
# Usage: setup_test.sh PATH_TO_SETUP_SH
set -euo pipefail
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The script in a project of its own, with a lock of npm packages and no node_modules/.
mkdir -p "$work/project/scripts"
cp "$1" "$work/project/scripts/setup.sh"
echo '{}' >"$work/project/package-lock.json"
setup="$work/project/scripts/setup.sh"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

bin="$work/bin"
mkdir -p "$bin"
for tool in bash grep env cat dirname; do ln -s "$(command -v "$tool")" "$bin/$tool"; done
# npm records where and how it was asked to install, and installs nothing: the test never
# asks the registry.
cat >"$bin/npm" <<'END'
#!/bin/bash
echo "$PWD $*" >>"$LOG.npm"
END
# Every package is installed but those named in $MISSING.
cat >"$bin/dpkg-query" <<'END'
#!/bin/bash
package="${!#}"
for missing in $MISSING; do [ "$missing" = "$package" ] && exit 1; done
echo installed
END
cat >"$bin/dpkg" <<'END'
#!/bin/bash
[ "$*" = --print-architecture ] && echo "$ARCH"
END
cat >"$bin/id" <<'END'
#!/bin/bash
echo "$USER_ID"
END
# sudo -v answers $SUDO_ANSWER; a command runs with only PATH and the VAR=value words
# given before it, as sudo's env_reset leaves it.
cat >"$bin/sudo.real" <<'END'
#!/bin/bash
if [ "$1" = -v ]; then exit "$SUDO_ANSWER"; fi
exec env -i PATH="$PATH" LOG="$LOG" "$@"
END
cat >"$bin/apt-get" <<'END'
#!/bin/bash
echo "frontend=${DEBIAN_FRONTEND:-unset} $*" >>"$LOG"
END
chmod +x "$bin"/*

# run NAME PROFILE USER_ID SUDO(absent|0|1) MISSING...: runs the script on $ARCH (amd64
# unless set), keeps its status, its standard error and the apt-get calls.
run() {
    local name="$1" profile="$2" user_id="$3" sudo="$4"
    shift 4
    rm -f "$bin/sudo"
    [ "$sudo" = absent ] || ln -s sudo.real "$bin/sudo"
    log="$work/$name.apt"
    : >"$log"
    : >"$log.npm"
    status=0
    env -i PATH="$bin" LOG="$log" ARCH="${ARCH:-amd64}" USER_ID="$user_id" SUDO_ANSWER="${sudo/absent/1}" MISSING="$*" \
        bash "$setup" "$profile" >"$work/$name.out" 2>"$work/$name.err" || status=$?
    err="$(cat "$work/$name.err")"
    apt="$(cat "$log")"
    npm="$(cat "$log.npm")"
}

# name | architecture | profile | user id | sudo | missing packages | expected apt-get install words
while IFS='|' read -r name arch profile user_id sudo missing expected; do
    [ -n "$name" ] || continue
    ARCH="$arch" run "$name" "$profile" "$user_id" "$sudo" $missing
    [ "$status" -eq 0 ] || fail "$name: status $status: $err"
    # The test list installs the page's audits with npm ci in the project; no other list does.
    want_npm=""
    [ "$profile" = test ] && want_npm="$work/project ci --no-audit --no-fund --ignore-scripts --loglevel=warn"
    [ "$npm" = "$want_npm" ] || fail "$name: npm calls: ${npm:-none}"
    if [ -z "$expected" ]; then
        [ -z "$apt" ] || fail "$name: apt-get ran: $apt"
        continue
    fi
    want="frontend=noninteractive -q -y -o DPkg::Lock::Timeout=600 -o Dpkg::Options::=--force-confdef -o Dpkg::Options::=--force-confold"
    [ "$apt" = "$want update
$want install --no-upgrade --no-remove$expected" ] || fail "$name: apt-get calls:
$apt"
done <<'CASES'
nothing missing, as root|amd64|test|0|absent|||
nothing missing, as a user without sudo|amd64|run|1000|absent|||
run list as root|amd64|run|0|absent|cmake qt6-base-dev| --no-install-recommends cmake qt6-base-dev
test packages are not run packages|amd64|run|1000|0|xvfb lintian||
run list through sudo|amd64|run|1000|0|g++ fonts-dejavu-extra xvfb| --no-install-recommends g++ fonts-dejavu-extra
test list through sudo, with recommends|amd64|test|1000|0|ninja-build xvfb lintian| ninja-build xvfb lintian
the program needs no Boost on x86|amd64|run|0|absent|libboost-dev||
nor on 32-bit x86|i386|run|0|absent|libboost-dev||
the tests need Boost on x86|amd64|test|0|absent|libboost-dev cmake| cmake libboost-dev
the program needs Boost elsewhere|arm64|run|0|absent|libboost-dev cmake| --no-install-recommends cmake libboost-dev
named once for the tests elsewhere|s390x|test|0|absent|libboost-dev| libboost-dev
web list through sudo|amd64|web|1000|0|emscripten woff2 libharfbuzz-bin fonts-dejavu-extra| --no-install-recommends emscripten libharfbuzz-bin woff2 fonts-dejavu-extra
the page needs Boost on x86 too|amd64|web|0|absent|libboost-dev ninja-build| --no-install-recommends ninja-build libboost-dev
the page draws its gauges' glyphs with FreeType|amd64|web|0|absent|libfreetype6 cmake| --no-install-recommends cmake libfreetype6
the browser is for the tests, not the page|amd64|web|0|absent|chromium python3-websocket qt6-base-dev firefox-esr webkit2gtk-driver||
the tests build and drive the page|amd64|test|0|absent|python3-websocket emscripten chromium woff2 libharfbuzz-bin| emscripten woff2 chromium python3-websocket libharfbuzz-bin
no list cuts the font with fonttools|amd64|test|0|absent|python3-fonttools||
nor the page's|amd64|web|0|absent|python3-fonttools||
nor the Windows program's|amd64|windows|0|absent|python3-fonttools||
and drive it in every engine|amd64|test|0|absent|webkit2gtk-driver firefox-esr chromium| chromium firefox-esr webkit2gtk-driver
windows list through sudo|amd64|windows|1000|0|wixl g++-mingw-w64-x86-64-posix icoutils librsvg2-bin libharfbuzz-bin| --no-install-recommends g++-mingw-w64-x86-64-posix libharfbuzz-bin librsvg2-bin icoutils wixl
the Windows program needs no Boost|amd64|windows|0|absent|libboost-dev ninja-build| --no-install-recommends ninja-build
wine is for the tests, not the Windows build|amd64|windows|0|absent|wine64 fonts-wine msitools xvfb qt6-base-dev||
the Windows zip and MSI are written with Python|amd64|windows|0|absent|python3 wixl| --no-install-recommends wixl python3
the tests build, pack and run the Windows program|amd64|test|0|absent|wine64 wixl fonts-dejavu-extra g++-mingw-w64-x86-64-posix cmake| cmake fonts-dejavu-extra g++-mingw-w64-x86-64-posix wixl wine64
a release builds the program, the page and the Windows program|amd64|release|0|absent|dpkg-dev wixl emscripten qt6-base-dev| --no-install-recommends qt6-base-dev emscripten wixl dpkg-dev
but runs no test|amd64|release|0|absent|wine64 xvfb chromium lintian||
the tests build the release too|amd64|test|0|absent|msitools file| file msitools
CASES

# name | user id | sudo | the reason the sentence gives
while IFS='|' read -r name user_id sudo reason; do
    [ -n "$name" ] || continue
    run "$name" test "$user_id" "$sudo" cmake xvfb
    [ "$status" -eq 1 ] || fail "$name: status $status"
    [ -z "$apt" ] || fail "$name: apt-get ran: $apt"
    [ "$(wc -l <<<"$err")" -eq 1 ] || fail "$name: more than one line: $err"
    [ "$err" = "Cannot install the missing Debian packages ($reason): as root, run apt-get install cmake xvfb" ] ||
        fail "$name: $err"
done <<'CASES'
no sudo|1000|absent|not root, and sudo is not installed
sudo refused|1000|1|sudo refused
CASES

run usage bogus 0 absent
[ "$status" -eq 2 ] || fail "an unknown list: status $status"

[ "$failures" -eq 0 ] || exit 1
echo "all set-up checks passed"
