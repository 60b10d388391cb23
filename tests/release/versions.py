#!/usr/bin/python3
"""Every release file names the version of CHANGELOG.md's first entry, and no other.

Reads each file given as a user would get it, by its kind (its name), with the standard
library, dpkg-deb and msiinfo, and prints each version it finds; fails when one differs
from the changelog's, or when a file of a known kind names none:

    *.deb             the package's version (its upstream part), its changelog's first
                      entry, its AppStream release list's newest release, its manual
                      page's header;
    *.exe             the version resource: the fixed file and product versions and the
                      ProductVersion and FileVersion strings;
    *.zip             its folder's name, LISEZMOI.txt's first line, the program inside;
    *.msi             the ProductVersion property;
    *.html            the page's generator;
    *-site.tar.gz     the site's manifest and its page's generator;
    *.tar.gz          the source: its folder's name and its CHANGELOG.md;
    *.webmanifest, *.metainfo.xml, changelog.Debian[.gz], *.6[.gz]
                      as in the package;
    any file whose name holds a version (Puissance-1.0.0-x64.msi): that version too.

Usage: versions.py CHANGELOG.md FILE...
"""
import gzip
import io
import json
import re
import subprocess
import sys
import tarfile
import zipfile
import xml.etree.ElementTree as ElementTree

VERSION = r"[0-9]+\.[0-9]+\.[0-9]+"


def changelog_version(text):
    """The first entry's version: the first heading "## VERSION - YYYY-MM-DD"."""
    found = re.search(rf"^## ({VERSION}) - [0-9]{{4}}-[0-9]{{2}}-[0-9]{{2}}$", text, re.M)
    if not found:
        raise SystemExit("versions.py: the changelog has no entry")
    return found.group(1)


def debian_changelog(text):
    found = re.match(rf"puissance \(({VERSION})-[0-9]+\) ", text)
    return [("changelog's first entry", found.group(1) if found else None)]


def metainfo(text):
    releases = ElementTree.fromstring(text).findall("./releases/release")
    return [("newest AppStream release", releases[0].get("version") if releases else None)]


def manual_page(text):
    found = re.match(rf'\.TH \S+ \S+ "[^"]*" "\S+ ({VERSION})"', text)
    return [("manual page header", found.group(1) if found else None)]


def page(text):
    found = re.search(rf'<meta name="generator" content="Puissance ({VERSION})">', text)
    return [("page's generator", found.group(1) if found else None)]


def manifest(text):
    return [("site manifest", json.loads(text).get("version"))]


def utf16_value(data, key):
    """The value of a version resource's string `key`: UTF-16 after the key's end and its
    padding to four bytes, up to its terminating zero."""
    encoded = (key + "\0").encode("utf-16-le")
    at = data.find(encoded)
    if at < 0 or data.find(encoded, at + 1) >= 0:
        return None
    at += len(encoded)
    at += -at % 4
    end = at
    while data[end:end + 2] != b"\0\0":
        end += 2
    return data[at:end].decode("utf-16-le")


def quad(ms, ls):
    """A version resource's four numbers, written as the changelog writes three when the
    fourth is 0."""
    numbers = [ms >> 16, ms & 0xFFFF, ls >> 16] + ([ls & 0xFFFF] if ls & 0xFFFF else [])
    return ".".join(map(str, numbers))


FIXED_SIGNATURE = (0xFEEF04BD).to_bytes(4, "little")


def program(data):
    """The version resource's numbers (VS_FIXEDFILEINFO: its signature, its structure's
    version, then the file and product versions) and strings."""
    at = data.find(FIXED_SIGNATURE)
    if at >= 0 and data.find(FIXED_SIGNATURE, at + 1) < 0:
        file_ms, file_ls, product_ms, product_ls = (
            int.from_bytes(data[at + 8 + 4 * i:at + 12 + 4 * i], "little") for i in range(4))
        found = [("program's fixed file version", quad(file_ms, file_ls)),
                 ("program's fixed product version", quad(product_ms, product_ls))]
    else:
        found = [("program's fixed version", None)]
    return found + [(f"program's {key}", utf16_value(data, key)) for key in ("ProductVersion", "FileVersion")]


def package(path):
    found = [("package version", re.sub(r"-[0-9]+$", "", run("dpkg-deb", "-f", path, "Version").strip()))]
    data = subprocess.run(["dpkg-deb", "--fsys-tarfile", path], capture_output=True, check=True).stdout
    with tarfile.open(fileobj=io.BytesIO(data)) as tree:
        for member in tree.getmembers():
            name = member.name
            if name.endswith("/changelog.Debian.gz"):
                found += debian_changelog(gzip.decompress(tree.extractfile(member).read()).decode())
            elif name.endswith(".metainfo.xml"):
                found += metainfo(tree.extractfile(member).read().decode())
            elif re.search(r"/man6/[^/]+\.6\.gz$", name):
                found += manual_page(gzip.decompress(tree.extractfile(member).read()).decode())
    return found


def windows_zip(path):
    found = []
    with zipfile.ZipFile(path) as archive:
        folders = {name.split("/")[0] for name in archive.namelist()}
        for folder in folders:
            match = re.fullmatch(rf"Puissance-({VERSION})", folder)
            found.append(("zip's folder", match.group(1) if match else None))
            readme = archive.read(f"{folder}/LISEZMOI.txt").decode("utf-8-sig").splitlines()[0]
            match = re.search(rf" ({VERSION})\)$", readme)
            found.append(("LISEZMOI.txt's first line", match.group(1) if match else None))
            found += [(f"zip's {what}", version) for what, version in program(archive.read(f"{folder}/Puissance.exe"))]
    return found


def installer(path):
    properties = dict(line.split("\t", 1) for line in run("msiinfo", "export", path, "Property").splitlines()
                      if "\t" in line)
    return [("MSI's ProductVersion", properties.get("ProductVersion"))]


def tarball(path):
    found = []
    with tarfile.open(path) as tree:
        names = tree.getnames()
        tops = {name.split("/")[0] for name in names}
        if path.endswith("-site.tar.gz"):
            for kind, read, what in (("/manifest.webmanifest", manifest, "site manifest"),
                                     ("/index.html", page, "site page's generator")):
                member = next((name for name in names if name.endswith(kind)), None)
                found += read(tree.extractfile(member).read().decode()) if member else [(what, None)]
            return found
        for top in tops:
            match = re.fullmatch(rf"puissance-({VERSION})", top)
            found.append(("source's folder", match.group(1) if match else None))
            found.append(("source's CHANGELOG.md", changelog_version(tree.extractfile(f"{top}/CHANGELOG.md").read().decode())))
    return found


def text_of(path):
    with open(path, "rb") as f:
        data = f.read()
    return (gzip.decompress(data) if path.endswith(".gz") else data).decode()


def versions_of(path):
    name = path.rsplit("/", 1)[-1]
    found = []
    named = re.search(rf"[-_]({VERSION})[-_.]", name)
    if named:
        found.append(("file name", named.group(1)))
    if name.endswith(".deb"):
        found += package(path)
    elif name.endswith(".exe"):
        with open(path, "rb") as f:
            found += program(f.read())
    elif name.endswith(".zip"):
        found += windows_zip(path)
    elif name.endswith(".msi"):
        found += installer(path)
    elif name.endswith(".tar.gz"):
        found += tarball(path)
    elif name.endswith(".html"):
        found += page(text_of(path))
    elif name.endswith(".webmanifest"):
        found += manifest(text_of(path))
    elif name.endswith(".metainfo.xml"):
        found += metainfo(text_of(path))
    elif re.fullmatch(r"changelog\.Debian(\.gz)?", name):
        found += debian_changelog(text_of(path))
    elif re.search(r"\.6(\.gz)?$", name):
        found += manual_page(text_of(path))
    return found


def run(*command):
    return subprocess.run(command, capture_output=True, text=True, check=True).stdout


def main(changelog, paths):
    with open(changelog, encoding="utf-8") as f:
        want = changelog_version(f.read())
    print(f"CHANGELOG.md: {want}")
    wrong = []
    for path in paths:
        found = versions_of(path)
        if not found:
            wrong.append(f"{path}: no version found in a file of this kind")
        for what, version in found:
            print(f"{path}: {what}: {version}")
            if version != want:
                wrong.append(f"{path}: {what} is {version}, not {want}")
    if wrong:
        print("FAIL:\n  " + "\n  ".join(wrong), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2:]))
