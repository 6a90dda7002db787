#!/bin/sh
# Compares the long names the platform layer gives for each image fixture
# with other tools' listings of it: `isoinfo -R -l` (Rock Ridge) and
# `isoinfo -J -l` (Joliet) from genisoimage, `mdir -/ -b` from mtools.
# Usage: longnames.sh LONGNAME_DUMP FIXTURES_DIR. Exit 77 (skipped) when
# neither tool is installed.
set -eu
dump=$1
fixtures=$2
command -v isoinfo >/dev/null 2>&1 || command -v mdir >/dev/null 2>&1 || {
  echo "no oracle tool (isoinfo, mdir) installed"
  exit 77
}
exec python3 - "$dump" "$fixtures" <<'PY'
import os, re, shutil, subprocess, sys, tempfile

dump, fixtures = sys.argv[1], sys.argv[2]
sys.path.insert(0, fixtures)
import sparse  # noqa: E402


def ours(image):
    out = subprocess.run([dump, image], capture_output=True, check=True).stdout.decode("utf-8")
    return sorted(out.splitlines())


def isoinfo(image, flag, encoding):
    out = subprocess.run(["isoinfo", flag, "-l", "-i", image], capture_output=True, check=True).stdout
    rows, at = [], None
    for line in out.decode(encoding).splitlines():
        m = re.match(r"Directory listing of (/.*)$", line)
        if m:
            at = m.group(1)
            continue
        m = re.match(r"([d-])\S{9}\s.*\]\s\s(.*?)\s?$", line)
        if m and at is not None and m.group(2) not in (".", ".."):
            rows.append(at + m.group(2) + ("/" if m.group(1) == "d" else ""))
    return sorted(rows)


def mdir(image):
    env = dict(os.environ, MTOOLS_SKIP_CHECK="1")
    out = subprocess.run(["mdir", "-/", "-b", "-i", image, "::"], capture_output=True, check=True, env=env).stdout
    return sorted(line[2:] for line in out.decode("utf-8").splitlines() if line.startswith("::/"))


cases = [
    ("long/longnames.iso", "isoinfo", lambda p: isoinfo(p, "-R", "utf-8")),
    ("long/joliet.iso", "isoinfo", lambda p: isoinfo(p, "-J", "latin-1")),
    ("long/vfat.img", "mdir", mdir),
]
failed = checked = 0
with tempfile.TemporaryDirectory() as tmp:
    for rel, tool, oracle in cases:
        if not shutil.which(tool):
            print(f"{rel}: {tool} not installed, skipped")
            continue
        image = os.path.join(tmp, os.path.basename(rel))
        sparse.unpack(os.path.join(fixtures, rel + ".sparse"), image)
        want, got = oracle(image), ours(image)
        checked += 1
        if want != got:
            failed += 1
            print(f"{rel}: differs from {tool}")
            for w in sorted(set(want) - set(got)):
                print(f"  only {tool}: {w}")
            for g in sorted(set(got) - set(want)):
                print(f"  only ours: {g}")
        else:
            print(f"{rel}: {len(got)} entries as {tool} lists them")
sys.exit(1 if failed else (0 if checked else 77))
PY
