#!/usr/bin/env python3
# Writes the seed corpus of fuzz_config (tests/fuzz/corpus/fuzz_config/):
# small configuration files laid out by hand, byte by byte, as the
# configuration file tests build theirs. Run from anywhere; rewrites the seeds.
import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fuzz_config")


def words(*values):
    return b"".join(struct.pack("<H", v & 0xFFFF) for v in values)


def entries(*values):
    return b"".join(b"V" + words(v) for v in values) + b"\0"


NUMBERS = (11, 3, 6, 2, 15, 0, 1, 1, 2, 5, 72, 150, 2500, 450, 30, 96, 0, 25, 80, 20, 4, 2,
           0x1111, 0x2222, 1, 2, 3, 4, 5, 0xFFFE, 0x3333, 0x4444, 2, 5, 8, 40, 500, 3, 12)


def config(letters=42, extraction=16, numbers=NUMBERS, exceptions=b"*\nBAK\nTEMP\n\n\n\n"):
    return (b"DVXCONfig\n" + b"BCD" + b"dir /w\n" + b"\n" * 24 + b"exit\n" +
            (b"YNM" * 15)[:letters] + b"\0" + (b"NYM" * 6)[:extraction] + b"\0" +
            entries(*numbers) + words(1, 0, 1, 2, 3, 6, 5, 4, 3, 2, 1, 2, 3, 4, 5) +
            exceptions + b"ZIP\nD:\\GAMES\nd=1\n3,1\n")


SEEDS = {
    "full.cnf": config(),
    "older.cnf": config(letters=30, extraction=10, numbers=NUMBERS[:20]),
    "newer.cnf": config(letters=45, extraction=18, numbers=NUMBERS + (7, 7)),
    "out_of_range.cnf": config(numbers=(9,) * 5 + (77,) + (9,) * 33),
    "no_final_lf.cnf": config()[:-1],
    "defaults.cnf": config(exceptions=b"COMMAND\nCOM\n\n\n"),
}

os.makedirs(OUT, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
