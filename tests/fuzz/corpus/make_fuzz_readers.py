#!/usr/bin/env python3
"""Seeds of the readers' fuzz target: each reader fixture, behind the byte
that chooses its format (the index into the target's list of names)."""
import os

here = os.path.dirname(os.path.abspath(__file__))
fixtures = os.path.join(here, "..", "..", "fixtures")
names = ["ARC", "HYP", "ARJ", "A01", "LZH", "ZOO", "LBR", "GIF", "PCX", "BMP", "TIF", "PAK"]
pick = {
    "arc/members.arc": "ARC", "arc/blocks.pka": "ARC", "arc/remarks.pak": "PAK",
    "hyp/members.hyp": "HYP", "arj/comments.arj": "ARJ", "lzh/level0.lzh": "LZH",
    "lzh/level1.lzh": "LZH", "lzh/level2.lzh": "LZH", "lzh/namefirst.lzh": "LZH",
    "zoo/comments.zoo": "ZOO", "lbr/members.lbr": "LBR", "lbr/textdate.lbr": "LBR",
    "pic/gif87.gif": "GIF", "pic/grey89.gif": "GIF", "pic/palette.pcx": "PCX",
    "pic/os2.bmp": "BMP", "pic/c16.bmp": "BMP", "pic/grey.tif": "TIF",
    "pic/motorola.tif": "TIF",
}
out = os.path.join(here, "fuzz_readers")
os.makedirs(out, exist_ok=True)
for rel, ext in pick.items():
    data = open(os.path.join(fixtures, rel), "rb").read()
    with open(os.path.join(out, rel.replace("/", "_")), "wb") as f:
        f.write(bytes([names.index(ext)]) + data)
