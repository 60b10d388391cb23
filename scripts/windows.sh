#!/usr/bin/env bash
# Installs what building the Windows program needs (nothing for the tests), cross-builds
# it with mingw-w64 in build-windows-release/ (the preset windows-release) and says where
# the program, its zip and its MSI are. A second run rebuilds only what changed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh windows
[ -f build-windows-release/CMakeCache.txt ] || cmake --preset windows-release >/dev/null
cmake --build --preset windows-release
dist="$PWD/build-windows-release/dist"
echo
echo "The program, which runs from any folder: $dist/Puissance.exe"
echo "The program in a zip, with its licence: $(ls "$dist"/Puissance-*-windows-x64.zip)"
echo "The installer, for the user alone (no administrator rights): $(ls "$dist"/Puissance-*-x64.msi)"
