#!/bin/sh
# Compares what the extended edition records for today's archive and
# picture fixtures with other tools' listings: `bsdtar -tvf` (names, sizes,
# days), `7z l` (names, sizes, dates and times to the second), `lsar -l` for
# RAR (to the minute), and ImageMagick's `identify` for the pictures (width,
# height, colours from depth and colour samples). Test tools only.
# Usage: today.sh EXTRACT_DUMP FIXTURES_DIR. Exit 77 (skipped) when none of
# the tools is installed.
set -eu
dump=$1
fixtures=$2/today
command -v bsdtar >/dev/null 2>&1 || command -v 7z >/dev/null 2>&1 || command -v lsar >/dev/null 2>&1 ||
  command -v identify >/dev/null 2>&1 || {
  echo "no oracle tool (bsdtar, 7z, lsar, identify) installed"
  exit 77
}
export TZ=UTC
exec python3 - "$dump" "$fixtures" <<'PY'
import os, re, shutil, subprocess, sys

dump, fixtures = sys.argv[1], sys.argv[2]
archives = ["members.tar", "members.tgz", "members.tar.bz2", "members.tar.xz", "members.tar.zst",
            "members.7z", "members.rar", "members.cab", "members.cpio", "members.xar", "members.iso",
            "members.jar"]
pictures = ["rgb.png", "grey.png", "palette.png", "alpha16.png", "photo.jpg", "greyprog.jpg",
            "lossy.webp", "lossless.webp", "alpha.webp"]
MONTHS = {m: i + 1 for i, m in enumerate("Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec".split())}


def cp437(text):
    """Text as the catalogue keeps it: code page 437, '_' for what it lacks."""
    out = bytearray()
    for ch in text:
        try:
            out += ch.encode("cp437")
        except UnicodeEncodeError:
            out += b"_"
    return bytes(out)


def short(name):
    """A stored path as a member's 8.3 name: last component, ASCII upper-cased."""
    base = cp437(re.split(r"[/\\]", name.rstrip("/"))[-1] if not name.endswith("/") else "")
    stem, dot, ext = base.partition(b".")
    return (stem[:8] + b"." + ext[:3]).upper()


def ours(path):
    out = subprocess.run([dump, "--extended", path], capture_output=True, check=True).stdout
    rows, category = [], b""
    for line in out.split(b"\n"):
        f = line.split(b"\t")
        if f[0] == b"category":
            category = f[1]
        elif len(f) >= 3 and f[0] not in (b"comment", b"screen"):
            rows.append((f[0], int(f[1]), f[2].decode()))
    return rows, category


def run(cmd):
    return subprocess.run(cmd, capture_output=True, text=True).stdout


def bsdtar(path):
    rows = []
    for line in run(["bsdtar", "-tvf", path]).splitlines():
        m = re.match(r"(\S)\S+\s+\d+\s+\S+\s+\S+\s+(\d+)\s+(\w{3})\s+(\d+)\s+(\d{4}|\d\d:\d\d)\s(.*)$", line)
        if m and m.group(1) != "d" and m.group(6) != ".":
            year = m.group(5) if ":" not in m.group(5) else None
            day = f"{year}-{MONTHS[m.group(3)]:02d}-{int(m.group(4)):02d}" if year else ""
            rows.append((short(m.group(6)), int(m.group(2)), day))
    return rows, 10


def sevenz(path):
    rows = []
    for line in run(["7z", "l", path]).splitlines():
        m = re.match(r"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d) (\S{5})\s+(\d+)\s+(\d*)\s+(.*)$", line)
        if m and not m.group(2).startswith("D"):
            rows.append((short(m.group(5)), int(m.group(3)), m.group(1)))
    return rows, 19


def lsar(path):
    rows = []
    for line in run(["lsar", "-l", path]).splitlines():
        m = re.match(r"\s*\d+\.\s+(\S+)\s+(\d+)\s+\S+\s+\S+\s+(\d{4}-\d\d-\d\d \d\d:\d\d)\s+(.*)$", line)
        if m and "D" not in m.group(1):
            rows.append((short(m.group(4)), int(m.group(2)), m.group(3)))
    return rows, 16


def identify(path):
    fmt = "%w %h %z %[channels] %[png:IHDR.color_type] %[png:IHDR.bit_depth]"
    f = run(["identify", "-format", fmt, path]).split()
    if len(f) < 4:
        return None
    width, height, depth, channels = int(f[0]), int(f[1]), int(f[2]), f[3]
    if path.endswith(".png") and len(f) >= 6:
        samples = {"0": 1, "2": 3, "3": 1, "4": 1, "6": 3}[f[4]]
        bits = samples * int(f[-1])
    elif path.endswith(".webp"):
        bits = 24
    else:
        bits = depth * (1 if channels.startswith("gray") else 4 if channels.startswith("cmyk") else 3)
    return f"{width}x{height}x{2 ** bits}".encode()


passed = failed = 0


def check(ok, text):
    global passed, failed
    if ok:
        passed += 1
    else:
        failed += 1
        print(text)


for rel in archives:
    path = os.path.join(fixtures, rel)
    mine, _ = ours(path)
    for tool, lister, applies in [("bsdtar", bsdtar, True), ("7z", sevenz, True),
                                  ("lsar", lsar, rel.endswith(".rar"))]:
        if not shutil.which(tool) or not applies:
            continue
        theirs, width = lister(path)
        if not theirs:
            continue  # the tool does not read this format
        # A JAR keeps its directory entries (our ZIP reader's rule): left out here.
        got = sorted((n, s, d[:width]) for n, s, d in mine if not (rel.endswith(".jar") and n == b"."))
        if any(d == "" for _, _, d in theirs):
            got = [(n, s, "") for n, s, _ in got]
        expect = sorted((n, s, d[:width]) for n, s, d in theirs)
        check(expect == got, f"{rel}: {tool} lists {expect}\n  the reader records {got}")
if shutil.which("identify"):
    for rel in pictures:
        path = os.path.join(fixtures, rel)
        _, category = ours(path)
        expect = identify(path)
        check(expect == category, f"{rel}: identify gives {expect}, the reader {category}")
print(f"{passed} passed, {failed} failed")
sys.exit(1 if failed or not passed else 0)
PY
