#!/usr/bin/env bash
# Checks the JavaScript that git tracks with ESLint (.eslintrc.json: its recommended rules)
# and fails on any finding, error or warning (the test Lint.JavaScript). ESLint is the one
# that package-lock.json pins, installed in node_modules/ by npm ci (scripts/setup.sh test).
#   - the page's script, main.js, checked as the web build joins it: its parts
#     (web/script/, in the order of page_script in web/CMakeLists.txt) one after the other
#     in one module, whose scope they share. Checked so, a name that no part declares is
#     undefined and a declaration that no part uses is unused; each part alone would know
#     neither. A finding is named with its part and the line in that part;
#   - the service worker, web/sw.js, with its list of files (written by the build) empty;
#   - every other .js and .mjs file as it stands.
# NODE names Node.js, node by default.
set -euo pipefail
cd "$(dirname "$0")/.."
node="${NODE:-node}"
eslint=("$node" node_modules/eslint/bin/eslint.js --max-warnings 0 --format unix)
status=0

# The page's script: the parts joined in the build's order, checked from standard input
# as web/script/main.js (the parts' settings apply); each line of a finding that names
# main.js is written again with the part and its line.
read -r -a parts < <(sed -n 's/^set(page_script \(.*\))$/\1/p' web/CMakeLists.txt)
[ ${#parts[@]} -gt 0 ] || { echo "no part of the page's script in web/CMakeLists.txt" >&2; exit 1; }
starts=()
line=0
joined=""
for part in "${parts[@]}"; do
  starts+=("$line:web/script/$part")
  text="$(cat "web/script/$part")"$'\n'
  joined+="$text"
  line=$((line + $(printf '%s' "$text" | wc -l)))
done
printf '%s' "$joined" | "${eslint[@]}" --stdin --stdin-filename web/script/main.js |
  awk -v starts="${starts[*]}" '
    BEGIN { n = split(starts, list, " ") }
    match($0, /^[^:]*web\/script\/main\.js:[0-9]+:/) {
      split(substr($0, 1, RLENGTH - 1), where, ":"); at = where[length(where)] + 0
      for (k = n; k >= 1; --k) {
        split(list[k], start, ":")
        if (at > start[1] + 0) { print start[2] ":" (at - start[1]) substr($0, RLENGTH); next }
      }
    }
    { print }' || status=1

# The service worker, whose list of files the build writes in place of @FILES@.
sed 's/@FILES@/{}/' web/sw.js | "${eslint[@]}" --stdin --stdin-filename web/sw.js || status=1

# Every other JavaScript file.
files=()
while IFS= read -r -d '' file; do
  case "$file" in
    web/script/*.js | web/sw.js) ;;
    *) files+=("$file") ;;
  esac
done < <(git ls-files -z -- '*.js' '*.mjs' '*.cjs')
if [ ${#files[@]} -gt 0 ]; then
  "${eslint[@]}" -- "${files[@]}" || status=1
fi
exit "$status"
