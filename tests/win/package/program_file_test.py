#!/usr/bin/python3
"""Reads the Windows program file back, with the build machine's tools (objdump,
wrestool, icotool; the font's tables read here): no wine. One check per run, named by the first argument:

    hardening  ASLR over the whole address space and DEP (DllCharacteristics), no symbols
    imports    only Windows' own DLLs, none of the compiler's runtimes
    size       at most 400 KB
    manifest   exactly one application manifest, with what Windows reads from it
    version    the version resource: French strings, version numbers the project's
    icon       one icon, in each size the build draws
    font       the window font: TrueType, DejaVu Sans Condensed, the Latin characters

Usage: program_file_test.py CHECK Puissance.exe KEY=VALUE...
  (objdump=, version=, app_id=, product=, description=, company=, icon_sizes=16,20,...)
"""
import os
import re
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

MAX_SIZE = 400 * 1024
# Windows' own DLLs, in System32 on every Windows 10 and 11 (lower case), and the API sets
# (api-ms-win-*): nothing a user must install, nothing looked for beside the program.
SYSTEM_DLLS = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "msvcrt.dll", "ucrtbase.dll", "advapi32.dll",
    "comctl32.dll", "comdlg32.dll", "shell32.dll", "shlwapi.dll", "ole32.dll", "oleaut32.dll",
    "oleacc.dll", "uxtheme.dll", "dwmapi.dll", "imm32.dll", "shcore.dll", "version.dll",
    "ntdll.dll", "bcrypt.dll", "msimg32.dll", "usp10.dll",
}

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


# The tools' reports are read as text: in the C locale, whatever the caller's, since
# objdump's headings, among others, are translated.
TOOL_ENV = dict(os.environ, LC_ALL="C.UTF-8")


def run(*command, binary=False):
    return subprocess.run(command, check=True, capture_output=True, text=not binary, env=TOOL_ENV).stdout


def objdump(options, exe):
    return run(options["objdump"], "-p", exe)


def resources(exe, type_id):
    """The --name and --language of every resource of the type."""
    listing = run("wrestool", "-l", f"--type={type_id}", exe)
    return re.findall(r"--name=(\S+) --language=(\S+)", listing)


def resource(exe, type_id, name):
    return run("wrestool", "-x", "--raw", f"--type={type_id}", f"--name={name}", exe, binary=True)


def check_hardening(exe, options):
    header = objdump(options, exe)
    flags = re.search(r"DllCharacteristics\s+([0-9a-fA-F]+)", header)
    check(flags is not None, "no DllCharacteristics in the header")
    value = int(flags.group(1), 16) if flags else 0
    for bit, name in [(0x20, "HIGH_ENTROPY_VA"), (0x40, "DYNAMIC_BASE"), (0x100, "NX_COMPAT")]:
        check(value & bit, f"DllCharacteristics {value:#x} lacks {name}")
    with open(exe, "rb") as program:
        data = program.read()
    (pe_header,) = struct.unpack_from("<I", data, 0x3C)
    characteristics_at = pe_header + 4 + 18
    symbols_at, symbol_count = struct.unpack_from("<II", data, pe_header + 4 + 8)
    (characteristics,) = struct.unpack_from("<H", data, characteristics_at)
    # Relocations kept, or the loader cannot move the program: ASLR in name only.
    check(not characteristics & 0x1, "the base relocations are stripped: the program cannot be moved")
    check(re.search(r"^\s*\d+ \.reloc ", run(options["objdump"], "-h", exe), re.M), "no .reloc section")
    check(symbols_at == 0 and symbol_count == 0, f"{symbol_count} symbols: the release program is not stripped")


def check_imports(exe, options):
    names = re.findall(r"DLL Name: (\S+)", objdump(options, exe))
    check(names, "no imported DLL found")
    check("kernel32.dll" in (n.lower() for n in names), f"KERNEL32 not imported: {names}")
    for name in names:
        lower = name.lower()
        check(lower in SYSTEM_DLLS or lower.startswith("api-ms-win-"),
              f"imports {name}, which is not one of Windows' own DLLs")


def check_size(exe, options):
    with open(exe, "rb") as program:
        size = len(program.read())
    print(f"{exe}: {size} bytes")
    check(size <= MAX_SIZE, f"{size} bytes, more than {MAX_SIZE}")


ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"
WINDOWS_10 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"


def check_manifest(exe, options):
    found = resources(exe, 24)
    check(found == [("1", found[0][1] if found else "")],
          f"application manifests {found}: want exactly one, id 1")
    if not found:
        return
    root = ElementTree.fromstring(resource(exe, 24, "1"))
    identity = root.find(ASM_V1 + "assemblyIdentity")
    check(identity is not None and identity.get("name") == options["app_id"],
          f"assembly name {identity is not None and identity.get('name')}")
    check(identity is not None and identity.get("version") == options["version"] + ".0",
          f"assembly version {identity is not None and identity.get('version')}, project {options['version']}")
    controls = [a for a in root.iter(ASM_V1 + "assemblyIdentity")
                if a.get("name") == "Microsoft.Windows.Common-Controls"]
    check(len(controls) == 1 and controls[0].get("version") == "6.0.0.0"
          and controls[0].get("publicKeyToken") == "6595b64144ccf1df",
          "no dependency on version 6 of the common controls")
    levels = [e.get("level") for e in root.iter(ASM_V3 + "requestedExecutionLevel")]
    check(levels == ["asInvoker"], f"execution level {levels}")
    systems = [e.get("Id") for e in root.iter(COMPATIBILITY + "supportedOS")]
    check(WINDOWS_10 in systems, f"supportedOS {systems}: Windows 10 and 11 not named")
    settings = {e.tag.split("}")[1]: (e.text or "").strip() for e in root.iter()
                if e.tag.startswith("{http://schemas.microsoft.com/SMI/")}
    want = {"dpiAware": "true/pm", "dpiAwareness": "PerMonitorV2, PerMonitor", "activeCodePage": "UTF-8"}
    for key, value in want.items():
        check(settings.get(key) == value, f"{key} is {settings.get(key)!r}, want {value!r}")


def version_blocks(data, offset=0):
    """One block of a version resource, as (key, value, children), and its end."""
    length, value_length, kind = struct.unpack_from("<HHH", data, offset)
    end = offset + length
    at = offset + 6
    key_end = at
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[at:key_end].decode("utf-16-le")
    at = (key_end + 2 + 3) & ~3
    if kind == 1 and value_length:
        # A string (its length counted in characters or in bytes, as compilers differ).
        text = data[at:end].decode("utf-16-le")
        return (key, text.split("\0")[0], []), end
    value = data[at:at + value_length]
    at = (at + value_length + 3) & ~3
    children = []
    while at < end:
        child, at = version_blocks(data, at)
        children.append(child)
        at = (at + 3) & ~3
    return (key, value, children), end


def check_version(exe, options):
    found = resources(exe, 16)
    check(len(found) == 1, f"version resources {found}: want one")
    if not found:
        return
    (key, fixed, children), _ = version_blocks(resource(exe, 16, found[0][0]))
    check(key == "VS_VERSION_INFO", f"root block {key!r}")
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", fixed)
    check(signature == 0xFEEF04BD, "no fixed file information")
    numbers = [int(n) for n in options["version"].split(".")] + [0]
    want = ((numbers[0] << 16) | numbers[1], (numbers[2] << 16) | numbers[3])
    check((file_ms, file_ls) == want, f"file version {file_ms:#x}.{file_ls:#x}, want {options['version']}")
    check((product_ms, product_ls) == want, f"product version {product_ms:#x}.{product_ls:#x}")
    blocks = {k: c for k, _, c in children}
    tables = {k: c for k, _, c in blocks.get("StringFileInfo", [])}
    check(list(tables) == ["040C04B0"], f"string tables {list(tables)}: want French in UTF-16 only")
    strings = {k: v for k, v, _ in tables.get("040C04B0", [])}
    want_strings = {
        "ProductName": options["product"], "FileDescription": options["description"],
        "CompanyName": options["company"], "FileVersion": options["version"],
        "ProductVersion": options["version"], "OriginalFilename": "Puissance.exe",
    }
    for name, value in want_strings.items():
        check(strings.get(name) == value, f"{name} is {strings.get(name)!r}, want {value!r}")
    check("rôle" in strings.get("Comments", ""), f"Comments {strings.get('Comments')!r}: accents lost")
    translations = {k: v for k, v, _ in blocks.get("VarFileInfo", [])}
    check(translations.get("Translation") == struct.pack("<HH", 0x040C, 1200),
          f"Translation {translations.get('Translation')!r}, want French, UTF-16")


def check_icon(exe, options):
    groups = resources(exe, 14)
    check([name for name, _ in groups] == ["1"], f"icon groups {groups}: want IDI_PUISSANCE (1) alone")
    if not groups:
        return
    with tempfile.TemporaryDirectory() as work:
        # A file, not a pipe: icotool seeks to read the PNG of the largest size.
        ico = os.path.join(work, "Puissance.ico")
        with open(ico, "wb") as out:
            out.write(run("wrestool", "-x", "--type=14", "--name=1", exe, binary=True))
        listing = run("icotool", "-l", ico)
    sizes = [int(w) for w in re.findall(r"--width=(\d+)", listing)]
    heights = [int(h) for h in re.findall(r"--height=(\d+)", listing)]
    want = [int(s) for s in options["icon_sizes"].split(",")]
    check(sorted(sizes) == want and sizes == heights, f"icon sizes {sizes} x {heights}, want {want}")


def font_tables(data):
    """The tables of a TrueType font by tag, from its table directory (after the 12 bytes
    of its offset table, 16 bytes a table: tag, checksum, offset, length)."""
    (count,) = struct.unpack_from(">H", data, 4)
    tables = {}
    for k in range(count):
        tag, _, offset, length = struct.unpack_from(">4sIII", data, 12 + 16 * k)
        tables[tag.decode("latin-1")] = data[offset:offset + length]
    return tables


def font_name(tables, name_id):
    """The name record `name_id` as Windows reads it (platform 3, Unicode BMP, in UTF-16
    big-endian), or None."""
    name = tables.get("name", b"")
    if len(name) < 6:
        return None
    _, count, strings = struct.unpack_from(">HHH", name)
    for k in range(count):
        platform, encoding, _, record, length, offset = struct.unpack_from(">6H", name, 6 + 12 * k)
        if (platform, encoding, record) == (3, 1, name_id):
            return name[strings + offset:strings + offset + length].decode("utf-16-be")
    return None


def font_characters(tables):
    """The characters that Windows finds a glyph for: those of the cmap subtable for
    Unicode's BMP (platform 3, encoding 1), in format 4, which map to another glyph than
    0 (.notdef). Format 4 gives segments of characters, each with a delta added to the
    character, or an offset into an array of glyphs (to which the delta is added)."""
    cmap = tables.get("cmap", b"")
    if len(cmap) < 4:
        return set()
    (count,) = struct.unpack_from(">H", cmap, 2)
    for k in range(count):
        platform, encoding, at = struct.unpack_from(">HHI", cmap, 4 + 8 * k)
        if (platform, encoding) == (3, 1) and struct.unpack_from(">H", cmap, at) == (4,):
            break
    else:
        return set()
    (segments,) = struct.unpack_from(">H", cmap, at + 6)
    segments //= 2
    ends_at = at + 14
    starts_at = ends_at + 2 * segments + 2  # after the reserved zero
    deltas_at = starts_at + 2 * segments
    range_offsets_at = deltas_at + 2 * segments
    characters = set()
    for s in range(segments):
        (end,) = struct.unpack_from(">H", cmap, ends_at + 2 * s)
        (start,) = struct.unpack_from(">H", cmap, starts_at + 2 * s)
        (delta,) = struct.unpack_from(">H", cmap, deltas_at + 2 * s)
        (range_offset,) = struct.unpack_from(">H", cmap, range_offsets_at + 2 * s)
        for character in range(start, end + 1):
            if range_offset == 0:
                glyph = (character + delta) & 0xFFFF
            else:
                # The offset counts from the segment's own entry of idRangeOffset.
                (glyph,) = struct.unpack_from(
                    ">H", cmap, range_offsets_at + 2 * s + range_offset + 2 * (character - start))
                glyph = (glyph + delta) & 0xFFFF if glyph else 0
            if glyph:
                characters.add(character)
    return characters


def check_font(exe, options):
    data = resource(exe, 10, "101")
    check(data[:4] == b"\0\1\0\0", f"the font resource starts {data[:4]!r}: not TrueType")
    if data[:4] != b"\0\1\0\0":
        return
    tables = font_tables(data)
    full_name = font_name(tables, 4)
    check(full_name == "DejaVu Sans Condensed", f"font {full_name!r}")
    covered = font_characters(tables)
    latin = [*range(0x20, 0x7F), *range(0xA0, 0x100), 0x152, 0x153, 0x178, 0x2019, 0x2026, 0x20AC]
    check(not [c for c in latin if c not in covered], "characters of French text missing")
    check(0x0416 not in covered and len(covered) < 300, f"{len(covered)} characters: not the Latin subset")


CHECKS = {"hardening": check_hardening, "imports": check_imports, "size": check_size,
          "manifest": check_manifest, "version": check_version, "icon": check_icon, "font": check_font}


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in CHECKS:
        sys.exit(__doc__)
    options = dict(arg.split("=", 1) for arg in sys.argv[3:])
    CHECKS[sys.argv[1]](sys.argv[2], options)
    for failure in failures:
        print(f"FAIL: {failure}", file=sys.stderr)
    if failures:
        sys.exit(1)
    print(f"{sys.argv[1]}: passed")


if __name__ == "__main__":
    main()
