#!/usr/bin/env python3
# Writes the seed corpus of fuzz_database (tests/fuzz/corpus/fuzz_database/):
# small database files laid out by hand, byte by byte, the same way the
# database tests build theirs. Run from anywhere; rewrites the seeds.
import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fuzz_database")
DATE = ((1992 - 1980) << 9) | (5 << 5) | 29
TIME = (13 << 11) | (45 << 5) | 15


def header(disks, subdirs, files, version=b"5.22", magic=b"DIRVAULT"):
    return magic + b"\n" + version + b"\n" + struct.pack("<HHH", disks, subdirs, files)


def disk(name, total, free, files, subdirs, date=DATE, boot=b"N"):
    return name.ljust(11, b" ") + struct.pack("<IIHHH", total, free, files, subdirs, date) + boot


def subdir(d, path):
    return struct.pack("<H", d) + path + b"\n"


def text(t):
    return b" " if t is None else b"C" + t + b"\n"


def file(name, ext, d, dr, size=0, comment=None, category=None, release1=False):
    rec = name.ljust(9, b"\0") + ext.ljust(4, b"\0") + struct.pack("<HHIHH", DATE, TIME, size, d, dr)
    return rec + text(comment) + (b"" if release1 else text(category))


seeds = {
    # Two disks with subdirectories, comments and categories.
    "two_disks.dir": header(2, 3, 4)
    + disk(b"WORK", 1457664, 1000, 3, 1)
    + disk(b"GAMES", 362496, 0, 1, 1, boot=b"Y")
    + subdir(0, b"Root") + subdir(0, b"\\DOCS") + subdir(1, b"\\BIN")
    + file(b"", b"ID", 0, 0, comment=b"Work disk", category=b"OFFICE")
    + file(b"REPORT", b"TXT", 0, 1, 1234, comment=b"Quarterly report")
    + file(b"NOTES", b"ZIP", 0, 1, 999)
    + file(b"COMMAND", b"COM", 1, 2, 47845, category=b"SYSTEM"),
    # An archive with members, one member on the wrong disk.
    "members.dir": header(2, 1, 5)
    + disk(b"ARCHIVES", 0, 0, 3, 0) + disk(b"MORE", 0, 0, 2, 0)
    + subdir(0, b"Root")
    + file(b"PACK", b"ZIP", 0, 0, 5000, comment=b"archive comment")
    + file(b"ONE", b"TXT", 0x8000, 0, 10, comment=b"member comment")
    + file(b"TWO", b"TXT", 0x8001, 0, 20)
    + file(b"PIC", b"GIF", 1, 0, 300, category=b"640x480x256")
    + file(b"LOST", b"DAT", 0x8000, 3),
    # A release-1 file: one marker per record.
    "release1.dir": header(1, 1, 2, version=b"1.0")
    + disk(b"OLD", 1, 2, 2, 0) + subdir(0, b"Root")
    + file(b"A", b"TXT", 0, 0, comment=b"first", release1=True)
    + file(b"B", b"TXT", 0, 0, release1=True),
    # A long comment that is cut on reading, and an inconsistent subdirectory.
    "long_comment.dir": header(2, 2, 2)
    + disk(b"D1", 0, 0, 1, 1) + disk(b"D2", 0, 0, 1, 0)
    + subdir(0, b"Root") + subdir(0, b"\\SUB")
    + file(b"LONG", b"", 0, 1, comment=b"x" * 60 + b" " * 10 + b"y" * 30)
    + file(b"ODD", b"", 1, 1),
    # The large variant's header (refused by the main program).
    "bigvault.dir": b"BIGVAULT\n5.22\n" + struct.pack("<III", 0, 1, 0) + struct.pack("<I", 0) + b"Root\n",
}

os.makedirs(OUT, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
