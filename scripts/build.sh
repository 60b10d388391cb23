#!/usr/bin/env bash
# Configures with a preset of CMakePresets.json, adding any CMake options given, and
# builds it: scripts/build.sh [PRESET [-DOPTION=VALUE...]] (PRESET "default" if none).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
[ $# -gt 0 ] && shift
cmake --preset "$preset" "$@" >/dev/null
cmake --build --preset "$preset"
