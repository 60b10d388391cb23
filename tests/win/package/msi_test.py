#!/usr/bin/python3
"""Installs the MSI under wine's msiexec, in the test run's wine prefix, quietly as a user
would from the command line, then removes it. Installed, the program file is in the
user's %LOCALAPPDATA%\\Programs\\Puissance, the shortcut in the user's Start menu, the
entry to remove it among the uninstall entries; nothing is put in Program Files.
Removed, the prefix's files are as they were before, but for the installer's own empty
folders, and the entry is gone.

Usage: msi_test.py WINE_RUN_SH PACKAGE.msi Puissance.exe VERSION PRODUCT COMPANY
"""
import os
import re
import subprocess
import sys
import tempfile

failures = []
# msiinfo's tables and wine's registry listings are read as text: in the C locale,
# whatever the caller's, as the wine sessions of the other Windows tests run
# (tests/support/python/xsession.py).
TOOL_ENV = dict(os.environ, LC_ALL="C.UTF-8")


def check(condition, what):
    if not condition:
        failures.append(what)


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def wine(wine_run, *command):
    """Runs a program under wine; its output through a file, not a pipe: processes it
    starts that outlive it (msiexec's own server) would hold a pipe open long after."""
    with tempfile.TemporaryFile() as output:
        done = subprocess.run([wine_run, *command], stdout=output, stderr=subprocess.DEVNULL,
                              stdin=subprocess.DEVNULL, env=TOOL_ENV)
        output.seek(0)
        done.stdout = output.read()
    return done


def product_code(msi):
    table = subprocess.run(["msiinfo", "export", msi, "Property"], check=True, capture_output=True, text=True,
                           env=TOOL_ENV)
    return re.search(r"^ProductCode\t(\{[0-9A-F-]+\})", table.stdout, re.M).group(1)


UNINSTALL = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"


def uninstall_entry(wine_run, code):
    """The values of the product's uninstall entry, from the user's or the machine's list
    (wine keeps a per-user installation's entry in the machine's)."""
    for root in ("HKCU", "HKLM"):
        query = wine(wine_run, "reg", "query", f"{root}\\{UNINSTALL}{code}")
        if query.returncode == 0:
            text = query.stdout.decode("utf-8", "replace").replace("\r", "")
            return dict(re.findall(r"^[ \t]+(\S+)[ \t]+REG_\w+[ \t]*(.*)$", text, re.M))
    return None


# Paths of the prefix's C: drive that change whatever is installed: temporary files.
VOLATILE = re.compile(r"(^|/)(temp|Temp)(/|$)")


def files(drive):
    found = set()
    for folder, dirs, names in os.walk(drive):
        for name in dirs + names:
            path = os.path.relpath(os.path.join(folder, name), drive)
            if not VOLATILE.search(path):
                found.add(path)
    return found


def main(wine_run, msi, exe, version, product, company):
    # The prefix wine-run.sh runs in: it alone names it.
    prefix = subprocess.run([wine_run, "--prefix"], capture_output=True, text=True, check=True).stdout.strip()
    # Makes the prefix if this is the run's first use of it.
    wine(wine_run, "reg", "query", "HKCU\\Software")
    drive = os.path.join(prefix, "drive_c")
    users = [u for u in os.listdir(os.path.join(drive, "users")) if u != "Public"]
    user = os.path.join("users", users[0])
    code = product_code(msi)
    check(uninstall_entry(wine_run, code) is None, "already installed before the test")
    before = files(drive)

    install = wine(wine_run, "msiexec", "/i", windows_path(msi), "/qn")
    check(install.returncode == 0, f"msiexec /i: exit {install.returncode}")
    program = os.path.join(user, "AppData/Local/Programs/Puissance/Puissance.exe")
    shortcut = os.path.join(user, "AppData/Roaming/Microsoft/Windows/Start Menu/Programs", product + ".lnk")
    installed = files(drive) - before
    check(program in installed, f"no {program}")
    if program in installed:
        with open(os.path.join(drive, program), "rb") as got, open(exe, "rb") as want:
            check(got.read() == want.read(), "the installed program is not the build's")
    check(shortcut in installed, f"no {shortcut}")
    check(not [p for p in installed if p.startswith("Program Files")],
          f"written in Program Files: {sorted(p for p in installed if p.startswith('Program Files'))}")
    # Besides the program, its folder and the shortcut, only what the installer keeps for
    # itself: the package's copy, and the icon of the uninstall entry.
    expected = {os.path.dirname(program), os.path.dirname(os.path.dirname(program)), program, shortcut}
    bookkeeping = re.compile(r"^(windows/Installer|" + re.escape(user) + r"/AppData/Roaming/Microsoft/Installer)(/|$)")
    stray = sorted(p for p in installed - expected if not bookkeeping.match(p))
    check(not stray, f"written elsewhere: {stray}")
    entry = uninstall_entry(wine_run, code)
    check(entry is not None, f"no uninstall entry {code}")
    if entry is not None:
        for name, value in [("DisplayName", product), ("DisplayVersion", version), ("Publisher", company)]:
            check(entry.get(name) == value, f"uninstall entry {name} {entry.get(name)!r}, want {value!r}")
        folder = entry.get("InstallLocation", "").rstrip("\\").replace("\\", "/").lower()
        check(folder.endswith(os.path.dirname(program).lower()), f"uninstall entry InstallLocation {folder!r}")
        check(entry.get("UninstallString", "").lower().startswith("msiexec.exe /x" + code.lower()),
              f"uninstall entry UninstallString {entry.get('UninstallString')!r}")

    remove = wine(wine_run, "msiexec", "/x", windows_path(msi), "/qn")
    check(remove.returncode == 0, f"msiexec /x: exit {remove.returncode}")
    after = files(drive)
    left = sorted(after - before)
    # The installer's own folder may stay, empty.
    left = [p for p in left if not (bookkeeping.match(p) and os.path.isdir(os.path.join(drive, p))
                                    and not os.listdir(os.path.join(drive, p)))]
    check(not left, f"left after removal: {left}")
    check(not sorted(before - after), f"removed what was there before: {sorted(before - after)}")
    check(uninstall_entry(wine_run, code) is None, "the uninstall entry is still there")
    # msiexec started wine's desktop process with no display; left running, it would hold
    # the windows of the next tests, which have one, inactive. The next program starts a
    # new wine server.
    server = "/usr/lib/wine/wineserver" if os.path.exists("/usr/lib/wine/wineserver") else "wineserver"
    subprocess.run([server, "-k"],
                   env=dict(os.environ, WINEPREFIX=prefix), check=False)

    for failure in failures:
        print(f"FAIL: {failure}", file=sys.stderr)
    if failures:
        sys.exit(1)
    print(f"{msi}: installed and removed")


if __name__ == "__main__":
    if len(sys.argv) != 7:
        sys.exit(__doc__)
    main(*sys.argv[1:])
