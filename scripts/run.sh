#!/usr/bin/env bash
# Installs what building and running the program needs (nothing for the tests), builds
# the program alone, optimised, in build-package/, and starts it. A second run finds
# everything in place and opens the window at once.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh run
[ -f build-package/CMakeCache.txt ] || cmake --preset package >/dev/null
cmake --build --preset program
exec build-package/ui/Puissance
