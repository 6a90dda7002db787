#!/bin/sh
# Indexing against `find -printf` over the same trees, whole process against
# whole process: indexing is a job of the full-screen program alone (after
# its banner's hold), so bench/index_bench, the indexing run as the menu
# starts it, stands in for it; paired runs, the median of the ratios
# printed per tree.
#   tree   16,000 files in 80 directories, 200 of them small ZIPs (goal 1.5x)
#   wide   5,000 subdirectories under one directory, 1,000 ZIPs in another (2x)
#   flat   one directory of 16,000 files, 160 of them ZIPs (2x)
# and the first tree again with "Index Hidden files" on (tree+h), where no
# file's user.DOSATTRIB needs asking for.
# Usage: bench/index_bench.sh [BUILD_DIR [RUNS [FILES]]]   (default build/bench,
# 11 runs, FILES 16000 for the tree and the flat directory)
set -eu
. "$(dirname "$0")/bench_lib.sh"
bench_setup "${1:-$root/build/bench}" index_bench
runs=${2:-11}
files=${3:-16000}

python3 - "$work" "$files" <<'PY'
import io, os, sys, zipfile
root, files = sys.argv[1], int(sys.argv[2])
def zip_bytes(i):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w") as z:
        z.writestr("docs/readme.txt", "member %d\n" % i)
    return buf.getvalue()
def put(d, name, data):
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)
def label(top, text):
    with open(os.path.join(top, ".dvxlabel"), "w") as f:
        f.write(text + "\n")

top = os.path.join(root, "tree")
for i in range(files):
    d = os.path.join(top, "d%02d" % (i // 2000), "s%02d" % (i // 200 % 10))
    if i % 80 == 0:
        put(d, "a%05d.zip" % i, zip_bytes(i))
    else:
        put(d, "f%05d.txt" % i, b"x" * (i % 97))
label(top, "TREE")

top = os.path.join(root, "wide")
for i in range(5000):
    os.makedirs(os.path.join(top, "many", "sub%04d" % i))
for i in range(1000):
    put(os.path.join(top, "zips"), "z%04d.zip" % i, zip_bytes(i))
label(top, "WIDE")

top = os.path.join(root, "flat")
for i in range(files):
    if i % 100 == 0:
        put(top, "a%05d.zip" % i, zip_bytes(i))
    else:
        put(top, "f%05d.txt" % i, b"x" * (i % 97))
label(top, "FLAT")
PY

status=0
for case in tree:1.5 wide:2 flat:2 tree+h:1.5; do
  name=${case%%:*}
  goal=${case#*:}
  tree=$work/${name%+h}
  if [ "$name" = tree+h ]; then export DV_BENCH_INDEX_HIDDEN=1; fi
  # Warm the cache so that both sides read from memory.
  find "$tree" -printf '%s %T@ %p\n' >/dev/null
  "$pair" --runs "$runs" --goal "find=$goal" --title "$name" \
    -- indexing "$build/bench/index_bench" "$tree" -- find find "$tree" -printf '%s %T@ %p\n' || status=1
done
exit $status
