#!/usr/bin/env python3
# Writes the seed corpora of fuzz_dvxsplit, fuzz_dvmerge and fuzz_idstamp
# (the same seeds for each): small database files of both variants laid out
# by hand, with .ID entries, a dummy entry, an archive and its member,
# comments and categories. Run from anywhere; rewrites the seeds.
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def db(large, version=b"5.22"):
    w = "<I" if large else "<H"
    flag = 0x80000000 if large else 0x8000
    word = lambda v: struct.pack(w, v)
    out = (b"BIGVAULT" if large else b"DIRVAULT") + b"\n" + version + b"\n"
    out += word(2) + word(3) + word(5)
    for name in (b"ONE", b"TWO"):
        out += name.ljust(11, b" ") + struct.pack("<II", 1457664, 1000) + word(3) + struct.pack("<HH", 1, 0x1A21) + b"N"
    for d, path in ((0, b"Root"), (0, b"\\WORK"), (1, b"\\SUB")):
        out += word(d) + path + b"\n"

    def rec(name, ext, d, dr, member=False, comment=None, category=None):
        r = name.ljust(9, b"\0") + ext.ljust(4, b"\0") + struct.pack("<HHI", 0x1A21, 0x6000, 100)
        r += word(d | (flag if member else 0)) + word(dr)
        for t in (comment, category):
            r += b" " if t is None else b"C" + t + b"\n"
        return r

    out += rec(b"A", b"TXT", 0, 0) + rec(b"B", b"TXT", 0, 1, comment=b"note")
    out += rec(b"DUMMY_EN", b"TRY", 1, 0, comment=b"old")
    out += rec(b"X", b"ZIP", 1, 2, category=b"arch") + rec(b"M", b"TXT", 1, 3, member=True)
    return out


SEEDS = {"standard": db(False), "large": db(True), "old_version": db(False, b"4.10")}

for target in ("fuzz_dvxsplit", "fuzz_dvmerge", "fuzz_idstamp"):
    d = os.path.join(HERE, target)
    os.makedirs(d, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(d, name), "wb") as f:
            f.write(data)
