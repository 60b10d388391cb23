#!/usr/bin/python3
"""Makes the Windows program's MSI with wixl (msitools) so that its bytes depend only on
its inputs and on the release time, not on when or where it is built.

wixl 0.101 writes two things of its own into every MSI: the time it ran, as the summary
information's creation and last-saved times, and a random UUID as the revision number
(the package code, which Windows Installer tells packages apart by). It reads no
SOURCE_DATE_EPOCH, has no option for either, and ignores Package/@Id. Its cabinet also
dates each file with the file's modification time. So this script:

  1. copies the program file and the icon beside the wxs, dated the release time, and
     runs wixl in UTC (the cabinet's DOS dates are local times);
  2. rewrites, in place, in the summary information stream of the compound file wixl
     wrote (the OLE structured storage every MSI is), the three properties:
       PID_REVNUMBER (9, a string): the package code, a name-based UUID (version 5, in
         the namespace of the upgrade code) of the wxs text, the program file and the
         icon, so that two builds of the same inputs give the same code and any change
         in them gives another, as Windows Installer requires of distinct packages;
       PID_CREATE_DTM (12) and PID_LASTSAVE_DTM (13, FILETIMEs: 100 ns since 1601 in
         UTC): the release time;
     and the creation and modification times of each entry of the compound file's
     directory (FILETIMEs too): zero, as wixl writes them today and as the compound
     file allows for every entry, so that a later wixl's clock cannot show there.
Nothing else is touched: no stream changes size and no sector moves.

Usage: make_msi.py EPOCH WIXL OUTPUT.msi PACKAGE.wxs PROGRAM ICON UPGRADE_CODE
  EPOCH         the release time, in seconds since 1970 (SOURCE_DATE_EPOCH)
  PACKAGE.wxs   wixl's input; the program file and the icon are copied beside it under
                their own names, which it names as its sources
"""
import hashlib
import os
import shutil
import struct
import subprocess
import sys
import uuid

# FILETIME: 100-nanosecond intervals since 1601-01-01 UTC.
FILETIME_OF_1970 = 116444736000000000

SIGNATURE = bytes.fromhex("d0cf11e0a1b11ae1")
FREE_OR_END = 0xFFFFFFFA  # sector numbers from here up end a chain or mark reserved sectors
DIRECTORY_ENTRY = 128
SUMMARY_STREAM = "\x05SummaryInformation"

VT_LPSTR = 30
VT_FILETIME = 64
PID_REVNUMBER = 9
PID_CREATE_DTM = 12
PID_LASTSAVE_DTM = 13


class CompoundFile:
    """The sectors of a compound file held in memory, enough to find a stream's bytes
    and rewrite them where they are: the FAT, the directory, the mini FAT and the mini
    stream that holds the streams under the cut-off size."""

    def __init__(self, data):
        if data[:8] != SIGNATURE:
            raise ValueError("not a compound file")
        self.data = data
        self.sector_size = 1 << struct.unpack_from("<H", data, 0x1E)[0]
        self.mini_sector_size = 1 << struct.unpack_from("<H", data, 0x20)[0]
        (fat_sectors, self.first_directory, _, self.mini_cutoff, first_mini_fat, _,
         first_difat, difat_sectors) = struct.unpack_from("<IIIIIIII", data, 0x2C)
        fat_locations = list(struct.unpack_from("<109I", data, 0x4C))
        per_sector = self.sector_size // 4
        sector = first_difat
        for _ in range(difat_sectors):
            entries = struct.unpack_from(f"<{per_sector}I", data, self.offset(sector))
            fat_locations += entries[:-1]
            sector = entries[-1]
        self.fat = []
        for sector in fat_locations[:fat_sectors]:
            self.fat += struct.unpack_from(f"<{per_sector}I", data, self.offset(sector))
        self.mini_fat = []
        for sector in self.chain(first_mini_fat):
            self.mini_fat += struct.unpack_from(f"<{per_sector}I", data, self.offset(sector))
        self.entries = [self.offset(sector) + start
                        for sector in self.chain(self.first_directory)
                        for start in range(0, self.sector_size, DIRECTORY_ENTRY)]
        root = self.entries[0]
        self.mini_stream = self.chain(struct.unpack_from("<I", data, root + 116)[0])

    def offset(self, sector):
        return (sector + 1) * self.sector_size

    def chain(self, sector, table=None):
        table = self.fat if table is None else table
        sectors = []
        while sector < FREE_OR_END:
            sectors.append(sector)
            sector = table[sector]
        return sectors

    def name(self, entry):
        length = struct.unpack_from("<H", self.data, entry + 64)[0]
        return self.data[entry:entry + max(length - 2, 0)].decode("utf-16-le")

    def stream_offsets(self, name):
        """The file offset of each byte of the named stream, in order."""
        for entry in self.entries:
            if self.data[entry + 66] == 2 and self.name(entry) == name:
                start, size = struct.unpack_from("<II", self.data, entry + 116)
                break
        else:
            raise ValueError(f"no stream {name!r}")
        if size < self.mini_cutoff:
            unit = self.mini_sector_size
            places = []
            for mini in self.chain(start, self.mini_fat):
                at = mini * unit
                places.append(self.offset(self.mini_stream[at // self.sector_size]) + at % self.sector_size)
        else:
            unit = self.sector_size
            places = [self.offset(sector) for sector in self.chain(start)]
        return [place + i for place in places for i in range(unit)][:size]


def rewrite(data, places, at, value):
    for i, byte in enumerate(value):
        data[places[at + i]] = byte


def settle_summary(data, package_code, filetime):
    """Sets the summary information's revision number and its two times, in place."""
    storage = CompoundFile(data)
    places = storage.stream_offsets(SUMMARY_STREAM)
    stream = bytes(data[place] for place in places)
    section = struct.unpack_from("<I", stream, 44)[0]  # the first section's offset
    _, count = struct.unpack_from("<II", stream, section)
    found = set()
    for i in range(count):
        property_id, at = struct.unpack_from("<II", stream, section + 8 + 8 * i)
        at += section
        kind = struct.unpack_from("<I", stream, at)[0]
        if property_id == PID_REVNUMBER and kind == VT_LPSTR:
            length = struct.unpack_from("<I", stream, at + 4)[0]
            text = package_code.encode("ascii") + b"\0"
            if len(text) != length:
                raise ValueError(f"the revision number takes {length} bytes, not {len(text)}")
            rewrite(data, places, at + 8, text)
        elif property_id in (PID_CREATE_DTM, PID_LASTSAVE_DTM) and kind == VT_FILETIME:
            rewrite(data, places, at + 4, struct.pack("<Q", filetime))
        else:
            continue
        found.add(property_id)
    missing = {PID_REVNUMBER, PID_CREATE_DTM, PID_LASTSAVE_DTM} - found
    if missing:
        raise ValueError(f"the summary information lacks the properties {sorted(missing)}")
    for entry in storage.entries:
        data[entry + 100:entry + 116] = bytes(16)


def package_code(upgrade_code, *inputs):
    """The package code of these inputs: a version 5 UUID, in braces and upper case as
    wixl writes the revision number, of the SHA-256 of each input's length and bytes."""
    digest = hashlib.sha256()
    for content in inputs:
        digest.update(struct.pack("<Q", len(content)))
        digest.update(content)
    code = uuid.uuid5(uuid.UUID(upgrade_code), digest.hexdigest())
    return "{" + str(code).upper() + "}"


def main(epoch, wixl, output, wxs, program, icon, upgrade_code):
    epoch = int(epoch)
    stage = os.path.dirname(os.path.abspath(wxs))
    contents = []
    for path in (wxs, program, icon):
        with open(path, "rb") as source:
            contents.append(source.read())
    for path in (program, icon):
        staged = os.path.join(stage, os.path.basename(path))
        if os.path.abspath(path) != staged:
            shutil.copyfile(path, staged)
        os.utime(staged, (epoch, epoch))
    partial = os.path.abspath(output) + ".part"
    subprocess.run([wixl, "--arch", "x64", "--output", partial, os.path.basename(wxs)], cwd=stage, check=True,
                   env=dict(os.environ, TZ="UTC"))
    with open(partial, "rb") as made:
        data = bytearray(made.read())
    settle_summary(data, package_code(upgrade_code, *contents), FILETIME_OF_1970 + epoch * 10_000_000)
    with open(partial, "wb") as settled:
        settled.write(data)
    os.replace(partial, output)


if __name__ == "__main__":
    if len(sys.argv) != 8:
        sys.exit(__doc__)
    main(*sys.argv[1:])
