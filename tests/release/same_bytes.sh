#!/usr/bin/env bash
# Builds release artefacts twice, from two copies of the work tree in folders of different
# names and at different times, and checks that each artefact has the same bytes in both:
# a release must not depend on where or when it was built, so that anyone can rebuild it
# from its commit and find the files handed out.
#
# Usage: same_bytes.sh [ARTEFACT...]   (default: package windows web)
#   package  the Debian package (the workflow preset package): build-package/puissance_*.deb
#   windows  the Windows program, its zip and its MSI (the preset windows-release):
#            build-windows-release/dist/*
#   web      the page (the workflow preset web): build-web/web/puissance.html and every
#            file of build-web/web/site/
# Both builds see the same SOURCE_DATE_EPOCH (the caller's, else the time of HEAD's
# commit), the first in UTC and the second 14 hours ahead (Pacific/Kiritimati), both
# under umask 022. The copies hold the files git lists in the work tree as they are
# there, with their uncommitted changes and the new files it does not ignore. Prints
# each differing file, with diffoscope's account where diffoscope is installed, and the
# time each artefact's two builds took. Exits 1 if any file differs.
# PUISSANCE_KEEP_BUILDS=1 keeps the temporary folder.
set -euo pipefail

source="$(cd "$(dirname "$0")/../.." && pwd)"
artefacts=("$@")
[ ${#artefacts[@]} -gt 0 ] || artefacts=(package windows web)
for artefact in "${artefacts[@]}"; do
    case "$artefact" in
        package | windows | web) ;;
        *) echo "same_bytes.sh: unknown artefact '$artefact' (package, windows or web)" >&2; exit 2 ;;
    esac
done
SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(git -C "$source" log -1 --format=%ct)}"
export SOURCE_DATE_EPOCH

work="$(mktemp -d)"
cleanup() {
    if [ "${PUISSANCE_KEEP_BUILDS:-0}" = 1 ]; then
        echo "Builds kept in $work"
    else
        rm -rf "$work"
    fi
}
trap cleanup EXIT

# Two names of different lengths, so that a path written into a file also moves what
# follows it.
first="$work/a"
second="$work/second-copy-of-the-tree"
# The copies' files are dated when they are copied (tar -m), the second's a second later,
# as a checkout dates them: a tool that writes a source's time shows.
for tree in "$first" "$second"; do
    [ "$tree" = "$first" ] || sleep 1
    mkdir -p "$tree"
    (cd "$source" && git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' file; do
        [ -e "$file" ] && printf '%s\0' "$file"
    done) | tar -C "$source" --null -T - -cf - | tar -C "$tree" -m -xf -
done

# Builds one artefact in one tree and lists its files, relative to the tree, in list;
# in the time zone zone, so that a tool that writes the local time shows too.
build() {
    local artefact=$1 tree=$2 list=$3 log=$4 zone=$5
    (
        cd "$tree"
        export TZ="$zone"
        case "$artefact" in
            package)
                cmake --workflow --preset package
                ls build-package/puissance_*.deb
                ;;
            windows)
                cmake --preset windows-release
                cmake --build --preset windows-release
                find build-windows-release/dist -type f
                ;;
            web)
                cmake --workflow --preset web
                echo build-web/web/puissance.html
                find build-web/web/site -type f
                ;;
        esac >"$log" 2>&1
    ) || { echo "FAIL: the $artefact build in $tree failed; its end:" >&2; tail -n 30 "$log" >&2; return 1; }
    grep -E '^build-' "$log" | LC_ALL=C sort >"$list"
}

# The files' modes the builds write follow the umask where a tool takes them from the
# files it made (the Debian package's ar members: cpack writes its own tarballs with the
# umask's modes): the release is made under Debian's usual one, as here.
umask 0022
differing=0
for artefact in "${artefacts[@]}"; do
    start=$(date +%s)
    build "$artefact" "$first" "$work/$artefact.first" "$work/$artefact.first.log" UTC
    # The second build at least a second later, so that any time of day written shows.
    sleep 1
    build "$artefact" "$second" "$work/$artefact.second" "$work/$artefact.second.log" Pacific/Kiritimati
    seconds=$(($(date +%s) - start))
    if ! cmp -s "$work/$artefact.first" "$work/$artefact.second"; then
        echo "DIFFERS: $artefact: the two builds made different files:"
        diff "$work/$artefact.first" "$work/$artefact.second" || true
        differing=1
    fi
    same=0
    while IFS= read -r file; do
        if cmp -s "$first/$file" "$second/$file"; then
            same=$((same + 1))
        else
            echo "DIFFERS: $artefact: $file"
            differing=1
            if command -v diffoscope >/dev/null; then
                diffoscope "$first/$file" "$second/$file" || true
            fi
        fi
    done <"$work/$artefact.first"
    echo "$artefact: $same of $(wc -l <"$work/$artefact.first") files the same; both builds in ${seconds} s"
done
if [ "$differing" = 0 ]; then
    echo "PASS: every artefact the same bytes in both builds"
else
    echo "FAIL: some artefacts differ"
fi
exit "$differing"
