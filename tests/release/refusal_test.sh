#!/usr/bin/env bash
# scripts/release.sh builds only a commit: in a clone of the project with a changed
# tracked file, with a new file, or with a staged change, it stops at once with exit 1
# and one sentence saying why, before installing or building anything; a wrong argument
# gives its usage and exit 2.
#
# Usage: refusal_test.sh SOURCE_DIR   (a git checkout)
set -euo pipefail
source="$(cd "$1" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

clone="$work/puissance"
git clone -q --no-hardlinks "$source" "$clone"
# The release script as the checkout has it now, committed or not; the set-up must not
# be reached: a stand-in set-up script that says it ran.
cp "$source/scripts/release.sh" "$clone/scripts/release.sh"
printf '#!/bin/sh\necho "set-up ran" >&2\nexit 3\n' >"$clone/scripts/setup.sh"
git -C "$clone" -c user.name=test -c user.email=test@example.org commit -qam "the release script under test, and a set-up that says it ran"

# name | how the work tree is changed
while IFS='|' read -r name change; do
    [ -n "$name" ] || continue
    git -C "$clone" reset -q --hard
    git -C "$clone" clean -qfd
    (cd "$clone" && eval "$change")
    status=0
    err="$(cd "$clone" && scripts/release.sh 2>&1 >/dev/null)" || status=$?
    [ "$status" -eq 1 ] || fail "$name: status $status ($err)"
    [ "$(wc -l <<<"$err")" -eq 1 ] || fail "$name: more than one line: $err"
    [[ "$err" == *"changes that are not committed"*"a release is made from a commit"* ]] || fail "$name: $err"
    [ ! -e "$clone/dist" ] && [ ! -e "$clone/build-release" ] || fail "$name: it wrote dist/ or build-release/"
done <<'CASES'
a changed file|echo "- one more line" >>CHANGELOG.md
a new file|echo new >notes.txt
a staged change|echo change >>LICENSE && git add LICENSE
a deleted file|git rm -q LICENSE
CASES

# A clean tree goes on to the set-up (the stand-in stops it there).
git -C "$clone" reset -q --hard
git -C "$clone" clean -qfd
status=0
err="$(cd "$clone" && scripts/release.sh 2>&1 >/dev/null)" || status=$?
[ "$status" -eq 3 ] && [ "$err" = "set-up ran" ] || fail "a clean tree: status $status ($err)"

for arguments in "--bogus" "--work-tree" "--check --bogus" "--check --work-tree more"; do
    status=0
    # shellcheck disable=SC2086
    err="$(cd "$clone" && scripts/release.sh $arguments 2>&1 >/dev/null)" || status=$?
    [ "$status" -eq 2 ] && [[ "$err" == usage:* ]] || fail "arguments \"$arguments\": status $status ($err)"
done
echo "every case passed"
