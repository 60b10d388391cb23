#!/usr/bin/env bash
# Installs the Debian 12 packages that are missing, and only those, as root or through
# sudo. Never upgrades or removes anything else.
#
#   scripts/setup.sh run    what building and running the program needs, without the
#                           packages Debian merely recommends (scripts/run.sh);
#   scripts/setup.sh web    what building the web page needs, without them either
#                           (scripts/web.sh);
#   scripts/setup.sh windows  what building the Windows program and packing it as a zip
#                           and an MSI needs, without them either (scripts/windows.sh);
#   scripts/setup.sh release  what scripts/release.sh needs: the three lists above, and
#                           what makes and reads the Debian package and the MSI, without
#                           the recommended packages either;
#   scripts/setup.sh test   the program's packages and everything the tests, the package
#                           test, the web page and its browser tests, the fuzzers and the
#                           benchmarks need (the default), and then the web page's audits
#                           and ESLint (the test Lint.JavaScript) from the npm registry as
#                           package-lock.json pins them, into
#                           node_modules/, as the user who runs this script.
set -euo pipefail

profile="${1:-test}"

# Building and running the program: compiler, CMake and Ninja, Qt 6 (qt6-base-dev brings
# the X11 platform plugin), Qt's SVG icon engine for the window icon, and the font the
# window is drawn with.
run_packages=(
  cmake ninja-build g++
  qt6-base-dev libqt6svg6
  fonts-dejavu-extra
)

# Boost's headers, for the software extended type. The program computes with it wherever
# long double is not the x87 format, that is on every processor but x86; the tests build
# it on x86 too, to compare the two (core/CMakeLists.txt).
soft_type_packages=(libboost-dev)
# "Is this x86?" is also decided in core/CMakeLists.txt, core/ExtendedFormat.h and scripts/test.sh.
case "$(dpkg --print-architecture)" in
  amd64 | i386) ;;
  *) run_packages+=("${soft_type_packages[@]}"); soft_type_packages=() ;;
esac

# The web page: CMake and Ninja, emscripten (which brings its clang, Node.js and acorn),
# Boost's headers for the software extended type, which carries the calculation in
# WebAssembly on every build machine, HarfBuzz's hb-subset and the WOFF2 compressor, which
# cut the font the page carries a subset of (cmake/WindowFont.cmake), and FreeType, which
# draws the gauges' glyphs (web/gauge_glyphs.py loads libfreetype.so.6; nothing else in
# this list brings it).
web_packages=(
  cmake ninja-build emscripten libboost-dev
  libharfbuzz-bin woff2 fonts-dejavu-extra libfreetype6
)

# The Windows program (win/): the mingw-w64 cross compiler with the posix thread model,
# CMake and Ninja; hb-subset and the font it carries a subset of, as the page does; librsvg
# to draw the scalable icon at each size and icoutils to gather them (and to read the
# resources back in the tests); wixl for the MSI, and Python, whose standard library
# writes the zip and sets the MSI's times and package code (packaging/windows/). No
# Boost: mingw's long double is the x87 format.
windows_packages=(
  cmake ninja-build g++-mingw-w64-x86-64-posix
  libharfbuzz-bin fonts-dejavu-extra librsvg2-bin icoutils
  wixl python3
)

# A release (scripts/release.sh): the program, the page and the Windows program, git for
# the source tarball, dpkg-dev and file for CPack's Debian package (dpkg-shlibdeps reads
# the program's libraries), msitools to read the MSI's version back.
release_packages=(
  git dpkg-dev file msitools
)

# The tests, the package test, the web page and its tests in a headless browser, the
# fuzzers and the benchmarks. Add a package a test needs here. Installed with the
# packages they recommend, as on a desktop.
test_packages=(
  "${soft_type_packages[@]}"
  clang libclang-rt-14-dev clang-format pkg-config python3
  # The checks of the code's own form: clang-format for the C++, pyflakes for the Python.
  pyflakes3
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core
  # Faces of other widths and heights, put in the window font's place by the font test.
  fonts-urw-base35
  xvfb xauth xfonts-base openbox xdotool xclip x11-utils x11-xserver-utils x11-apps imagemagick
  desktop-file-utils appstream dpkg-dev file lintian
  dbus-daemon at-spi2-core python3-pyatspi
  weston xwayland qt6-wayland
  g++-aarch64-linux-gnu g++-s390x-linux-gnu qemu-user
  # The page's build cuts its font with the windows list's hb-subset, and compresses it.
  emscripten woff2 chromium python3-websocket
  # The page's tests drive the two other engines players use as well: Firefox (WebDriver
  # BiDi is built in) and WebKit (WebKitGTK's WebDriver server and its MiniBrowser).
  firefox-esr webkit2gtk-driver
  # The Windows program's tests: wine64 runs them, with the faces its windows ask for;
  # msitools reads the MSI's tables.
  "${windows_packages[@]}" wine64 fonts-wine msitools
  # The release's test builds what scripts/release.sh builds.
  "${release_packages[@]}"
)
# npm, for the audits below: Debian's, unless the machine's Node.js brings its own
# (NodeSource's nodejs provides npm and conflicts with Debian's package).
command -v npm >/dev/null || test_packages+=(npm)

case "$profile" in
  run) packages=("${run_packages[@]}"); recommends=(--no-install-recommends) ;;
  web) packages=("${web_packages[@]}"); recommends=(--no-install-recommends) ;;
  windows) packages=("${windows_packages[@]}"); recommends=(--no-install-recommends) ;;
  release)
    packages=("${run_packages[@]}" "${web_packages[@]}" "${windows_packages[@]}" "${release_packages[@]}")
    recommends=(--no-install-recommends) ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}"); recommends=() ;;
  *) echo "usage: $0 [run|web|windows|release|test]" >&2; exit 2 ;;
esac

# Each missing package once, though several lists name it.
missing=()
for package in "${packages[@]}"; do
  [[ " ${missing[*]} " == *" $package "* ]] && continue
  if ! dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null | grep -qx installed; then
    missing+=("$package")
  fi
done

# The web page's audits, html-validate and axe-core (tests/web), and ESLint (the test
# Lint.JavaScript, scripts/lint-javascript.sh), installed from the npm
# registry with the lock's integrity hashes checked, when node_modules/ is missing or
# older than the lock; the tests download nothing. npm ci writes
# node_modules/.package-lock.json last, so an interrupted install is done again. No
# package's install scripts run. As the user who runs this script, so that the files are
# theirs.
install_audits() {
  [ "$profile" = test ] || return 0
  local root
  root="$(cd "$(dirname "$0")/.." && pwd)"
  [ "$root/node_modules/.package-lock.json" -nt "$root/package-lock.json" ] && return 0
  echo "Installing the web page's audits from the npm registry (npm ci)"
  # Its warnings (a Node.js older than a package asks for) and errors still show.
  (cd "$root" && npm ci --no-audit --no-fund --ignore-scripts --loglevel=warn >/dev/null)
}

if [ ${#missing[@]} -eq 0 ]; then
  install_audits
  exit 0
fi

# One sentence, then stop: what is needed and how to get it.
cannot_install() {
  echo "Cannot install the missing Debian packages ($1): as root, run" \
    "apt-get install ${recommends[*]:+${recommends[*]} }${missing[*]}" >&2
  exit 1
}

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || cannot_install "not root, and sudo is not installed"
  sudo -v || cannot_install "sudo refused"
  as_root=(sudo)
fi

echo "Installing: ${missing[*]}"
# sudo resets the environment, so the setting goes on sudo's command line to reach apt;
# the dpkg options keep changed configuration files without asking.
apt_get=("${as_root[@]}" DEBIAN_FRONTEND=noninteractive apt-get -q -y
  -o DPkg::Lock::Timeout=600 -o Dpkg::Options::=--force-confdef -o Dpkg::Options::=--force-confold)
[ ${#as_root[@]} -eq 0 ] && apt_get=(env "${apt_get[@]}")
"${apt_get[@]}" update
"${apt_get[@]}" install --no-upgrade --no-remove "${recommends[@]}" "${missing[@]}"
install_audits
