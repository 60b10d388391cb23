#!/usr/bin/python3
"""The zip handed out with the Windows program: one folder named after the version, with
the build's program file, the licence and the French text that says how to start it.

Usage: zip_test.py PACKAGE.zip Puissance.exe LICENSE VERSION
"""
import sys
import zipfile


def main(package, exe, licence, version):
    failures = []
    folder = f"Puissance-{version}/"
    with zipfile.ZipFile(package) as archive:
        names = sorted(archive.namelist())
        want = sorted(folder + name for name in ["Puissance.exe", "LICENSE.txt", "LISEZMOI.txt"])
        if names != want:
            failures.append(f"the zip holds {names}, want {want}")
        with open(exe, "rb") as program, open(licence, "rb") as text:
            for name, content in [("Puissance.exe", program.read()), ("LICENSE.txt", text.read())]:
                if folder + name in names and archive.read(folder + name) != content:
                    failures.append(f"{name} in the zip is not the build's")
        if folder + "LISEZMOI.txt" in names:
            readme = archive.read(folder + "LISEZMOI.txt").decode("utf-8")
            for words in ["Puissance.exe", version, "Exécuter quand même", "\r\n"]:
                if words not in readme:
                    failures.append(f"LISEZMOI.txt lacks {words!r}")
    for failure in failures:
        print(f"FAIL: {failure}", file=sys.stderr)
    if failures:
        sys.exit(1)
    print(f"{package}: as expected")


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    main(*sys.argv[1:])
