#!/usr/bin/env python3
"""Seeds of the comment import fuzz target: eight layout bytes (flags, the
name, extension, comment and category columns, the longest comment and
category, one spare), then the list file. Run from anywhere; rewrites the
seeds."""
import os
import shutil

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "fuzz_import")


def seed(flags, name, ext, comment, category, text):
    return bytes([flags, name, ext, comment, category, 64, 10, 0]) + text


FN_EXT, REPLACE, STRIP, COMMON = 1, 2, 4, 8 | (6 << 5)
LIST = (b"FOO.TXT      My program                    TOOLS\n"
        b"bar.exe\t     Tabbed   text  \x01\x7f      \t   GAMES\n"
        b"longname.doc no extension at all\n"
        b"FOOBAR       \x82\xe9 high bits\r\n"
        b"NOSUCH.FIL   not catalogued                MISC\n"
        b"Z.Z\n"
        b"LAST.TXT     a last line without its line end")
COLUMNS = (b"FOO      TXT Second comment\n"
           b"Z        Z   last\n"
           b"\x82T\xe9     A   graphic name\n")

seeds = {
    "fn_ext_category": seed(FN_EXT, 0, 9, 14, 46, LIST),
    "fn_ext_replace_strip": seed(FN_EXT | REPLACE | STRIP, 0, 9, 14, 0, LIST),
    "columns_common": seed(COMMON, 0, 10, 14, 0, COLUMNS),
    "category_left": seed(FN_EXT | REPLACE, 20, 9, 1, 0, b"Left text           FOO.TXT\n"),
    "long_line": seed(FN_EXT, 0, 9, 14, 0, b"Z.Z" + b" " * 300 + b"FOO.TXT  x\n"),
}

shutil.rmtree(out, ignore_errors=True)
os.makedirs(out)
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
