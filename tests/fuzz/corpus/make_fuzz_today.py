#!/usr/bin/env python3
"""Seeds of fuzz_pictures_today and fuzz_libarchive: each fixture of
tests/fixtures/today behind the byte that chooses its format."""
import os

here = os.path.dirname(os.path.abspath(__file__))
fixtures = os.path.join(here, "..", "..", "fixtures", "today")
SEEDS = {
    "fuzz_pictures_today": [(0, "rgb.png"), (0, "palette.png"), (1, "photo.jpg"), (1, "greyprog.jpg"),
                            (2, "lossy.webp"), (2, "lossless.webp"), (2, "alpha.webp")],
    "fuzz_libarchive": [(0, "members.tar"), (1, "members.tgz"), (2, "members.tar.bz2"), (3, "members.tar.xz"),
                        (4, "members.tar.zst"), (5, "members.7z"), (6, "members.rar"), (7, "members.cab"),
                        (8, "members.cpio"), (9, "members.xar")],
}
for target, seeds in SEEDS.items():
    out = os.path.join(here, target)
    os.makedirs(out, exist_ok=True)
    for selector, name in seeds:
        with open(os.path.join(fixtures, name), "rb") as f:
            data = f.read()
        with open(os.path.join(out, name.replace(".", "_")), "wb") as f:
            f.write(bytes([selector]) + data)
