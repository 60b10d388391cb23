#!/usr/bin/env bash
# Makes a release: every file a user downloads, built from the commit the work tree is at,
# into dist/, with their checksums and the release's notes. Installs the missing Debian
# packages first (scripts/setup.sh release).
#
#   scripts/release.sh          builds dist/;
#   scripts/release.sh --check  builds the release twice, in two clones of the commit in
#                               folders of different names, one after the other, and
#                               compares the two dist/ folders byte for byte.
#
# The release is built from its own source tarball (git archive of the commit), unpacked
# in build-release/, never from the work tree's files or build folders. The version and
# the notes come from CHANGELOG.md's first entry; the time every file carries is the
# commit's (SOURCE_DATE_EPOCH), so that the same commit always gives the same bytes.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

mode=build
case "${1:-}" in
  "") ;;
  --check) mode=check ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac

# A release is a commit: what is not committed would be in no file of it, and the source
# tarball would not build what dist/ holds.
if [ -n "$(git status --porcelain)" ]; then
  echo "$0: the work tree has changes that are not committed; a release is made from a commit," \
    "so commit them (or stash them) and run it again." >&2
  exit 1
fi

scripts/setup.sh release

commit="$(git rev-parse HEAD)"
export SOURCE_DATE_EPOCH="$(git log -1 --format=%ct "$commit")"
read -r version day < <(cmake -P cmake/release-notes.cmake)

if [ "$mode" = check ]; then
  # Two clones, their folders' names of different lengths, built one after the other.
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  first="$work/first"
  second="$work/a-second-clone-elsewhere/puissance"
  for clone in "$first" "$second"; do
    git clone -q --no-hardlinks "$root" "$clone"
    git -C "$clone" checkout -q --detach "$commit"
    echo "== the release in $clone, at $(date -u +%T)"
    "$clone/scripts/release.sh" >"$clone.log" 2>&1 || { tail -n 40 "$clone.log" >&2; exit 1; }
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
  [ "$differ" = 0 ] || { echo "$0: two builds of commit $commit differ" >&2; exit 1; }
  echo "Both builds of commit $commit gave the same bytes."
  exit 0
fi

# Every step in the same settings, whoever runs it: no locale, no time zone, files
# readable by all.
export LC_ALL=C.UTF-8 TZ=UTC
umask 022

release="$root/build-release"
dist="$root/dist"
rm -rf "$release" "$dist"
mkdir -p "$release" "$dist"
source_tarball="puissance-$version.tar.gz"
git archive --format=tar --prefix="puissance-$version/" "$commit" | gzip -9n >"$dist/$source_tarball"
tar -xzf "$dist/$source_tarball" -C "$release"
source="$release/puissance-$version"

echo "== the Debian package"
(cd "$source" && cmake --workflow --preset package)
echo "== the Windows program, its zip and its MSI"
(cd "$source" && cmake --preset windows-release && cmake --build --preset windows-release)
echo "== the page"
(cd "$source" && cmake --workflow --preset web)

deb="$(cd "$source/build-package" && ls puissance_"$version"-*_*.deb)"
cp "$source/build-package/$deb" "$dist/"
windows="$source/build-windows-release/dist"
cp "$windows/Puissance.exe" "$windows/Puissance-$version-windows-x64.zip" "$windows/Puissance-$version-x64.msi" "$dist/"
cp "$source/build-web/web/puissance.html" "$dist/"
# The site in a folder of its own, its files in name order, dated the commit, owned by
# nobody in particular; gzip without a name or time of its own.
site_tarball="puissance-$version-site.tar.gz"
tar --create --format=gnu --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
  --mode=go-w,a+rX --directory="$source/build-web/web" --transform="s,^site,puissance-$version-site," site |
  gzip -9n >"$dist/$site_tarball"
notes="puissance-$version-notes.md"
cmake -DNOTES="$dist/$notes" -P cmake/release-notes.cmake >/dev/null

# Every file names the changelog's version, and no other.
/usr/bin/python3 tests/release/versions.py CHANGELOG.md "$dist"/* >"$release/versions.log" ||
  { cat "$release/versions.log" >&2; exit 1; }

(cd "$dist" && LC_ALL=C sha256sum -- * >SHA256SUMS)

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
