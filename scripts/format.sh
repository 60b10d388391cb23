#!/usr/bin/env bash
# Lays out every C++ file that git tracks (core, form, ui, web, tests, bench, packaging)
# in place, as .clang-format says:
#   scripts/format.sh           reformat the files
#   scripts/format.sh --check   change nothing; name every file laid out otherwise, at
#                               its first difference, and fail (the test Format.Check)
# CLANG_FORMAT names the program, clang-format by default (Debian's, version 14).
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format="${CLANG_FORMAT:-clang-format}"
mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
case "${1:-}" in
  "") exec "$clang_format" -i -- "${files[@]}" ;;
  --check) exec "$clang_format" --dry-run -Werror --ferror-limit=1 -- "${files[@]}" ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac
