#!/usr/bin/env bash
# Makes a release: every file a user downloads, built from the commit the work tree is at,
# into dist/, with their checksums and the release's notes. Installs the missing Debian
# packages first (scripts/setup.sh release).
#
#   scripts/release.sh          builds dist/;
#   scripts/release.sh --check  builds the release twice from the commit, in two folders
#                               of different names (build-release/check/), one after the
#                               other, and compares the two byte for byte;
#   scripts/release.sh --check --work-tree
#                               the same for the work tree as it is, changes and new files
#                               included (the test command's release stage): they are
#                               committed to no branch, only written as a commit object
#                               that the two builds take; a clean work tree is its commit.
#
# The release is built from its own source tarball (git archive of the commit), unpacked
# in build-release/, never from the work tree's files or build folders. The version and
# the notes come from CHANGELOG.md's first entry; the time every file carries is the
# commit's (SOURCE_DATE_EPOCH), so that the same commit always gives the same bytes.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

usage() { echo "usage: $0 [--check [--work-tree]]" >&2; exit 2; }
mode=build
work_tree=""
case "${1:-}" in
  "") ;;
  --check) mode=check ;;
  *) usage ;;
esac
case "${2:-}" in
  "") ;;
  --work-tree) [ "$mode" = check ] || usage; work_tree=yes ;;
  *) usage ;;
esac
[ $# -le 2 ] || usage

# A release is a commit: what is not committed would be in no file of it, and the source
# tarball would not build what dist/ holds.
if [ -z "$work_tree" ] && [ -n "$(git status --porcelain)" ]; then
  echo "$0: the work tree has changes that are not committed; a release is made from a commit," \
    "so commit them (or stash them) and run it again." >&2
  exit 1
fi

scripts/setup.sh release

if [ -n "$work_tree" ] && [ -n "$(git status --porcelain)" ]; then
  # The work tree as a commit on top of HEAD, through an index of its own: the user's
  # index, branches and files stay as they are.
  index="$(mktemp)"
  trap 'rm -f "$index"' EXIT
  cp "$(git rev-parse --git-path index)" "$index"
  GIT_INDEX_FILE="$index" git add -A
  commit="$(git commit-tree -p HEAD -m "The work tree, for scripts/release.sh --check" \
    "$(GIT_INDEX_FILE="$index" git write-tree)")"
else
  commit="$(git rev-parse HEAD)"
fi
export SOURCE_DATE_EPOCH="$(git log -1 --format=%ct "$commit")"
read -r version day < <(cmake -P cmake/release-notes.cmake)

# Every step in the same settings, whoever runs it: no locale, no time zone, files
# readable by all.
export LC_ALL=C.UTF-8 TZ=UTC
umask 022

# The release of `commit` in the folder $2 (made anew), built in $1 (made anew).
build_release() {
  local release="$1" dist="$2"
  rm -rf "$release" "$dist"
  mkdir -p "$release" "$dist"
  source_tarball="puissance-$version.tar.gz"
  git archive --format=tar --prefix="puissance-$version/" "$commit" | gzip -9n >"$dist/$source_tarball"
  tar -xzf "$dist/$source_tarball" -C "$release"
  local source="$release/puissance-$version"

  echo "== the Debian package"
  (cd "$source" && cmake --workflow --preset package)
  echo "== the Windows program, its zip and its MSI"
  (cd "$source" && cmake --preset windows-release && cmake --build --preset windows-release)
  echo "== the page"
  (cd "$source" && cmake --workflow --preset web)

  deb="$(cd "$source/build-package" && ls puissance_"$version"-*_*.deb)"
  cp "$source/build-package/$deb" "$dist/"
  local windows="$source/build-windows-release/dist"
  cp "$windows/Puissance.exe" "$windows/Puissance-$version-windows-x64.zip" "$windows/Puissance-$version-x64.msi" "$dist/"
  cp "$source/build-web/web/puissance.html" "$dist/"
  # The site in a folder of its own, its files in name order, dated the commit, owned by
  # nobody in particular; gzip without a name or time of its own.
  site_tarball="puissance-$version-site.tar.gz"
  tar --create --format=gnu --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
    --mode=go-w,a+rX --directory="$source/build-web/web" --transform="s,^site,puissance-$version-site," site |
    gzip -9n >"$dist/$site_tarball"
  notes="puissance-$version-notes.md"
  cmake -DNOTES="$dist/$notes" -P "$source/cmake/release-notes.cmake" >/dev/null

  # Every file names the changelog's version, and no other.
  /usr/bin/python3 "$source/tests/release/versions.py" "$source/CHANGELOG.md" "$dist"/* >"$release/versions.log" ||
    { cat "$release/versions.log" >&2; exit 1; }

  (cd "$dist" && LC_ALL=C sha256sum -- * >SHA256SUMS)
}

if [ "$mode" = check ]; then
  # Two folders, their names of different lengths, built one after the other; each build's
  # log beside its folder.
  check="$root/build-release/check"
  rm -rf "$check"
  mkdir -p "$check"
  first="$check/first"
  second="$check/a-second-folder-elsewhere"
  for folder in "$first" "$second"; do
    echo "== the release in $folder, at $(date -u +%T)"
    # In the background and waited for, so that its first failing command ends it (a
    # function run on the left of || would go on past failures).
    build_release "$folder/build" "$folder/dist" >"$folder.log" 2>&1 &
    wait $! || { tail -n 40 "$folder.log" >&2; echo "$0: the build in $folder failed ($folder.log)" >&2; exit 1; }
    sleep 1
  done
  echo
  differ=0
  while IFS= read -r name; do
    if [ ! -e "$first/dist/$name" ] || [ ! -e "$second/dist/$name" ]; then
      echo "only in one of them: $name"
      differ=1
    elif ! cmp -s "$first/dist/$name" "$second/dist/$name"; then
      echo "differs: $name"
      differ=1
    else
      echo "the same: $name ($(stat -c %s "$first/dist/$name") bytes)"
    fi
  done < <(ls "$first/dist" "$second/dist" | grep -v -e '^$' -e ':$' | LC_ALL=C sort -u)
  [ "$differ" = 0 ] || { echo "$0: two builds of commit $commit differ (build-release/check/)" >&2; exit 1; }
  echo "Both builds of commit $commit gave the same bytes."
  exit 0
fi

dist="$root/dist"
build_release "$root/build-release" "$dist"

cat <<EOF

Release $version of $day, commit $commit, in $dist:
  $deb
      the program for Debian 12 (sudo apt install ./$deb);
  Puissance.exe
      the program for Windows 10 and 11 (64-bit), in one file that runs from any folder;
  Puissance-$version-windows-x64.zip
      the same program with its licence and a short text in French, to unpack anywhere;
  Puissance-$version-x64.msi
      the Windows installer, for the user alone (no administrator rights);
  puissance.html
      the web page in one file, which opens from disk;
  $site_tarball
      the web page as a site, for a web server (installable, starts offline once visited);
  $source_tarball
      the source of this commit, from which every file here is built;
  $notes
      the release's notes, from CHANGELOG.md;
  SHA256SUMS
      the SHA-256 of each file above: sha256sum -c SHA256SUMS checks them.
The Windows files are not signed.
EOF
