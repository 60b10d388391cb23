#!/usr/bin/python3
"""Writes the Windows program's zip so that its bytes depend only on the files it holds
and on the release time, not on when or where it is built: the entries in the order
given, each dated the release time in UTC (the zip's DOS date has no time zone, and
no access or change times are written: no extra fields at all), with fixed Unix
permissions (0755 for a program file, 0644 for the rest) and no owner. Deflated at level
9 by Python's zlib.

`cmake -E tar --format=zip` (libarchive) cannot do this: it writes an extended-timestamp
field with the file's access and change times and a field with the builder's user and
group ids, and takes the permissions from the files.

Usage: make_zip.py EPOCH OUTPUT.zip FOLDER NAME...
  EPOCH   the release time, in seconds since 1970 (SOURCE_DATE_EPOCH); a zip cannot date
          anything before 1980, which it is then dated
  FOLDER  where the names are read from; each NAME is stored as it is given (relative,
          with forward slashes)
"""
import os
import sys
import time
import zipfile

# Where the DOS date and time of a zip entry start: 1980-01-01 00:00:00.
DOS_EPOCH = 315532800
PROGRAM_MODE = 0o100755
FILE_MODE = 0o100644
# The "made by" system of every entry: Unix, whose permissions the external attributes'
# upper 16 bits hold.
UNIX = 3


def entry(name, date_time):
    info = zipfile.ZipInfo(name, date_time)
    info.compress_type = zipfile.ZIP_DEFLATED
    info.create_system = UNIX
    mode = PROGRAM_MODE if name.lower().endswith(".exe") else FILE_MODE
    info.external_attr = mode << 16
    return info


def main(epoch, output, folder, names):
    date_time = time.gmtime(max(int(epoch), DOS_EPOCH))[:6]
    partial = output + ".part"
    with zipfile.ZipFile(partial, "w") as archive:
        for name in names:
            with open(os.path.join(folder, name), "rb") as source:
                archive.writestr(entry(name, date_time), source.read(), compresslevel=9)
    os.replace(partial, output)


if __name__ == "__main__":
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:])
