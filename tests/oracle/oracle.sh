#!/bin/sh
# Compares the members the readers record for each archive fixture with
# what other tools list for it: `lsar -l` (Debian package unar) for names,
# sizes, dates and times to the minute; `arj l` for ARJ to the second;
# `lha l` (jlha-utils) for LZH names and sizes. Test tools only.
# Usage: oracle.sh EXTRACT_DUMP FIXTURES_DIR. Exit 77 (skipped) when no
# oracle tool is installed.
set -eu
dump=$1
fixtures=$2
command -v lsar >/dev/null 2>&1 || command -v arj >/dev/null 2>&1 || command -v lha >/dev/null 2>&1 || {
  echo "no oracle tool (lsar, arj, lha) installed"
  exit 77
}
exec python3 - "$dump" "$fixtures" <<'PY'
import os, re, shutil, subprocess, sys

dump, fixtures = sys.argv[1], sys.argv[2]
# Fixture, and the names the oracle lists that the reader passes over on
# purpose: a deleted ZOO entry, an ARJ member continued in the next volume.
archives = {
    "arc/members.arc": (), "arc/oldstyle.ark": (), "arc/remarks.pak": (), "arc/blocks.pka": (),
    "arj/comments.arj": (), "arj/volume.arj": ("NOISE.BIN",), "arj/volume.a01": (),
    "lzh/level0.lzh": (), "lzh/level1.lzh": (), "lzh/level2.lzh": (), "lzh/namefirst.lzh": (),
    "zoo/comments.zoo": ("GONE.BAK",), "lbr/members.lbr": (),
}
# The tools' own dates that are not the format's: lsar counts LBR days from
# another day than 1 January 1978, so LBR dates are left out.
no_dates = {"lbr/members.lbr"}


def short(name):
    """A stored name as the catalogue keeps it: the last component, 8.3, upper case."""
    base = re.split(r"[/\\]", name)[-1]
    stem, dot, ext = base.partition(".")
    return (stem[:8] + "." + ext[:3]).upper()


def ours(path):
    out = subprocess.run([dump, path], capture_output=True, text=True, check=True).stdout
    rows = []
    for line in out.splitlines():
        f = line.split("\t")
        if len(f) >= 3 and f[0] not in ("comment", "category", "screen"):
            rows.append((f[0].upper(), int(f[1]), f[2]))
    return rows


def clamp(stamp):
    return max(stamp, "1980-01-01 00:00:00"[: len(stamp)])


def lsar(path):
    out = subprocess.run(["lsar", "-l", path], capture_output=True, text=True).stdout
    rows = []
    for line in out.splitlines():
        m = re.match(r"\s*\d+\.\s+\S+\s+(\d+)\s+\S+\s+\S+\s+(\d{4}-\d\d-\d\d \d\d:\d\d)\s+(.*)$", line)
        if m:
            rows.append((short(m.group(3)), int(m.group(1)), clamp(m.group(2))))
    return rows, 16


def arj_l(path):
    out = subprocess.run(["arj", "l", path], capture_output=True, text=True).stdout
    rows = []
    for line in out.splitlines():
        m = re.match(r"(\S+)\s+(\d+)\s+\d+\s+[\d.]+\s+(\d\d)-(\d\d-\d\d \d\d:\d\d:\d\d)\s", line)
        if m:
            year = int(m.group(3))
            year += 1900 if year >= 80 else 2000
            rows.append((short(m.group(1)), int(m.group(2)), f"{year}-{m.group(4)}"))
    return rows, 19


def lha_l(path):
    out = subprocess.run(["lha", "l", path], capture_output=True, text=True).stdout
    rows = []
    for line in out.splitlines():
        m = re.match(r"\[\S+\]\s+(\d+)\s+\S+\s+\w{3} [ \d]\d\s+\d{4}\s+(.*)$", line)
        if m:
            rows.append((short(m.group(2)), int(m.group(1)), ""))
    return rows, 0


oracles = [("lsar", lsar, lambda p: True), ("arj", arj_l, lambda p: "/arj/" in p),
           ("lha", lha_l, lambda p: p.endswith(".lzh"))]
passed = failed = 0
for rel, skipped in archives.items():
    path = os.path.join(fixtures, rel)
    mine = ours(path)
    for tool, run, applies in oracles:
        if not shutil.which(tool) or not applies(path):
            continue
        theirs, width = run(path)
        if not theirs:
            continue  # the tool does not read this one (lsar and some byte-built files)
        if rel in no_dates:
            width = 0
        expect = sorted((n, s, d[:width]) for n, s, d in theirs if n not in skipped)
        got = sorted((n, s, d[:width]) for n, s, d in mine)
        if expect == got:
            passed += 1
        else:
            failed += 1
            print(f"{rel}: {tool} lists {expect}\n  the reader records {got}")
print(f"{passed} passed, {failed} failed")
sys.exit(1 if failed or not passed else 0)
PY
