#!/usr/bin/env bash
# Installs what building the web page needs (nothing for the tests), builds it with
# emscripten in build-web/ (cmake --workflow --preset web) and says where it is.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh web
cmake --workflow --preset web
echo
echo "The page in one file, which opens from disk: $PWD/build-web/web/puissance.html"
echo "The same page as separate files, for a web server (installable, starts offline once visited): $PWD/build-web/web/site/"
