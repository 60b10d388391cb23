#!/usr/bin/env bash
# Checks every Python file that git tracks (tests, benchmarks, the page's build scripts:
# the .py files and any other file that starts as a Python script) with pyflakes: unused
# imports and variables, undefined names, syntax errors. Names each finding with its file
# and line, and fails if there is one (the test Lint.Python).
# PYFLAKES names the program, Debian's pyflakes3 by default.
set -euo pipefail
cd "$(dirname "$0")/.."
pyflakes="${PYFLAKES:-pyflakes3}"
files=()
while IFS= read -r -d '' file; do
  case "$file" in
    *.py) files+=("$file") ;;
    *)
      first=""
      [ -f "$file" ] && { IFS= read -r first <"$file" || true; }
      [[ "$first" == '#!'*python* ]] && files+=("$file") ;;
  esac
done < <(git ls-files -z)
[ ${#files[@]} -gt 0 ] || { echo "no Python file found" >&2; exit 1; }
exec "$pyflakes" -- "${files[@]}"
