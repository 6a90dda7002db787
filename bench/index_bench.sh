#!/bin/sh
# Indexes a generated tree of 16,000 files (200 of them small ZIP archives,
# and ten small files of every other archive and picture format, copied from
# the test fixtures) and times it against `find -printf` listing the same
# tree, in one run. DV_BENCH_FORMATS=0 leaves the other formats out, to see
# what reading them costs.
# Usage: bench/index_bench.sh [BUILD_DIR]   (default build/bench)
# Goal: the ratio indexing / find stays at or below 1.5.
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$src/build/bench}
if [ ! -x "$build/bench/index_bench" ]; then
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target index_bench >/dev/null
fi
tree=$(mktemp -d "${TMPDIR:-/tmp}/dvbench-XXXXXX")
trap 'rm -rf "$tree"' EXIT INT TERM

formats=$src/tests/fixtures
[ "${DV_BENCH_FORMATS:-1}" = 0 ] && formats=
python3 - "$tree" "$formats" <<'PY'
import io, os, shutil, sys, zipfile
root, formats = sys.argv[1], sys.argv[2]
files, zips, per_dir = 16000, 200, 200
zip_every = files // zips
for i in range(files):
    d = os.path.join(root, "d%02d" % (i // per_dir // 10), "s%02d" % (i // per_dir % 10))
    os.makedirs(d, exist_ok=True)
    if i % zip_every == 0:
        buf = io.BytesIO()
        with zipfile.ZipFile(buf, "w") as z:
            z.writestr("docs/readme.txt", "member %d\n" % i)
        data, name = buf.getvalue(), "a%05d.zip" % i
    else:
        data, name = b"x" * (i % 97), "f%05d.txt" % i
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)
samples = ["arc/members.arc", "arc/oldstyle.ark", "arc/remarks.pak", "arc/blocks.pka",
           "hyp/members.hyp", "arj/comments.arj", "arj/volume.a01", "lzh/level0.lzh",
           "lzh/level2.lzh", "zoo/comments.zoo", "lbr/members.lbr", "pic/grey89.gif",
           "pic/palette.pcx", "pic/c16.bmp", "pic/grey.tif"]
extra = {"arc/members.arc": "sdn", "lzh/level2.lzh": "lzs"}
for n, rel in enumerate(samples if formats else []):
    d = os.path.join(root, "formats", "f%02d" % n)
    os.makedirs(d, exist_ok=True)
    for ext in [rel.rsplit(".", 1)[1]] + ([extra[rel]] if rel in extra else []):
        for i in range(10):
            shutil.copyfile(os.path.join(formats, rel), os.path.join(d, "s%d.%s" % (i, ext)))
with open(os.path.join(root, ".dvxlabel"), "w") as f:
    f.write("BENCH\n")
PY

now() { date +%s.%N; }
# Warm the cache so that both sides read from memory.
find "$tree" -printf '%s %T@ %p\n' >/dev/null

t0=$(now)
find "$tree" -printf '%s %T@ %p\n' >/dev/null
t1=$(now)
set -- $("$build/bench/index_bench" "$tree")
t2=$(now)
# The same run with the free-memory check (made after every entry) answered
# from a fixed value: shows what the host's memory query costs.
fixed=$(DV_BENCH_FIXED_MEMORY=1 "$build/bench/index_bench" "$tree" | cut -d' ' -f1)

awk -v f0="$t0" -v f1="$t1" -v i2="$t2" -v inner="$1" -v entries="$2" -v fixed="$fixed" 'BEGIN {
  find = f1 - f0; index_ = i2 - f1;
  printf "find:     %.3f s\n", find;
  printf "indexing: %.3f s (%.3f s in the run, %d entries)\n", index_, inner, entries;
  printf "ratio:    %.2fx (goal <= 1.5x)\n", index_ / find;
  printf "without the cost of the free-memory query: %.3f s in the run, %.2fx\n", fixed, fixed / find;
}'
