#!/usr/bin/env python3
"""Seeds of the fuzz targets for terminal keys, short names, labels and
attributes, DOS paths, and the database round trip. Run from anywhere;
rewrites the seeds."""
import os
import shutil

here = os.path.dirname(os.path.abspath(__file__))


def seeds(target, items):
    out = os.path.join(here, target)
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    for name, data in items.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


def pieces(*chunks):
    """fuzz_keydecode input: a mode byte, then each piece behind its length byte."""
    out = bytearray(b"\x00")
    for c in chunks:
        out += bytes([len(c) - 1]) + c
    return bytes(out)


seeds("fuzz_keydecode", {
    "arrows": pieces(b"\x1b[A", b"\x1b[B", b"\x1bOC", b"\x1b[1;5D"),
    "functions": pieces(b"\x1bOP", b"\x1b[15~", b"\x1b[24;2~", b"\x1b[[A", b"\x1b[Z"),
    "split": pieces(b"\x1b", b"[1;", b"3H", b"x"),
    "mouse_sgr": pieces(b"\x1b[<0;10;5M", b"\x1b[<0;12;6m", b"\x1b[<35;3;3M"),
    "mouse_x10": pieces(b"\x1b[M !!", b"\x1b[M#\"\""),
    "utf8": pieces("é€日".encode(), b"\xc3", b"\xa9"),
    "alt_and_escape": pieces(b"\x1bx", b"\x1b1", b"\x1b", b"\x1b\x1b"),
    "ss3_digits": pieces(b"\x1bO" + b"9" * 14, b"5A"),
    "stream": b"\x01" + pieces(b"y\n", b"\x7f\x00\r"),
})

seeds("fuzz_shortname", {
    "plain": b"README.TXT\nreadme.md\nMakefile\n",
    "long": b"Long File Name.text\nLong File Name.txt\nLongFi~1.txt\nLONGFI~1.TXT\n",
    "shared_prefix": b"".join(b"report of the year %d.txt\n" % i for i in range(40)),
    "odd": b".hidden\n..dots\na b c\nx+y=z;[1].txt\n.tar.gz\nnoext.\n",
    "utf8": "über.doc\nÜBER.DOC\n日本語.txt\nnaïve café.txt\n".encode(),
    "bad_utf8": b"\xff\xfe.txt\n\xc3(\n\xe2\x82.x\n",
})

seeds("fuzz_labels", {
    "label": b"BACKUP DISK 1\nsecond line\n",
    "crlf": b"WORK\r\n",
    "utf8": "Über Labels\n".encode(),
    "control": b"\x1b[2J\x07WIPE\tDISK\x7f",
    "udev": b"MY\\x20DISK\\x2fX",
    "attrib": b"0x22",
    "attrib_nul": b"0x24\x00",
    "attrib_long": b"0x" + b"f" * 60,
})

SEP = b"\x00"
seeds("fuzz_dospath", {
    "root": b"A=drive" + SEP + b"A:\\",
    "deep": b"A=drive" + SEP + b"A:\\SUB\\DEEPER\\X.BIN",
    "short": b"" + SEP + b"C:\\LONGFI~1.TEX",
    "long_case": b"" + SEP + b"c:/long directory name/../README.TXT",
    "dotdot": b"B=outside" + SEP + b"B:\\..\\..\\..\\drive\\README.TXT",
    "link_out": b"" + SEP + b"C:\\leave\\secret.txt",
    "link_file": b"" + SEP + b"C:\\secret.lnk",
    "link_in": b"" + SEP + b"C:\\inside\\DEEPER",
    "rootlink": b"" + SEP + b"Z:\\rootlink\\etc\\passwd",
    "changer": b"D=other|outside|drive" + SEP + b"D:\\O.TXT",
    "glob": b"E=*" + SEP + b"E:\\README.TXT",
    "cp437": b"" + SEP + b"C:\\\x81BER\\NEW.TXT",
    "bad_mounts": b"1=drive;A;=x;AB=drive;A=missing" + SEP + b"A:NEW",
})

db = os.path.join(here, "fuzz_database")
seeds("fuzz_dbroundtrip", {name: open(os.path.join(db, name), "rb").read() for name in sorted(os.listdir(db))})
