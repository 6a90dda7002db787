#!/bin/sh
# Indexing against `find -printf` over the same trees, whole process against
# whole process: each run of the indexer (bench/index_bench, the indexing
# run as the menu starts it) is paired with a run of find, the pairs
# alternate, and the median of the ratios is printed per tree.
#   tree   16,000 files in 80 directories, 200 of them small ZIPs (goal 1.5x)
#   wide   5,000 subdirectories under one directory, 1,000 ZIPs in another (2x)
#   flat   one directory of 16,000 files, 160 of them ZIPs (2x)
# and the first tree again with "Index Hidden files" on (tree+h), where no
# file's user.DOSATTRIB needs asking for.
# Usage: bench/index_bench.sh [BUILD_DIR [RUNS]]   (default build/bench, 11)
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$src/build/bench}
runs=${2:-11}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target index_bench >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/dvbench-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

python3 - "$work" <<'PY'
import io, os, sys, zipfile
root = sys.argv[1]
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
for i in range(16000):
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
for i in range(16000):
    if i % 100 == 0:
        put(top, "a%05d.zip" % i, zip_bytes(i))
    else:
        put(top, "f%05d.txt" % i, b"x" * (i % 97))
label(top, "FLAT")
PY

now() { date +%s%N; }
status=0
for case in tree:1.5 wide:2 flat:2 tree+h:1.5; do
  name=${case%%:*}
  goal=${case#*:}
  tree=$work/${name%+h}
  if [ "$name" = tree+h ]; then export DV_BENCH_INDEX_HIDDEN=1; fi
  # Warm the cache so that both sides read from memory.
  find "$tree" -printf '%s %T@ %p\n' >/dev/null
  "$build/bench/index_bench" "$tree" >/dev/null
  ratios=""
  i=0
  while [ $i -lt "$runs" ]; do
    t0=$(now)
    find "$tree" -printf '%s %T@ %p\n' >/dev/null
    t1=$(now)
    "$build/bench/index_bench" "$tree" >/dev/null
    t2=$(now)
    ratios="$ratios $(( (t1 - t0) / 1000 )):$(( (t2 - t1) / 1000 ))"
    i=$((i + 1))
  done
  echo "$ratios" | tr ' ' '\n' | awk -F: -v name="$name" -v goal="$goal" 'NF == 2 {
      f[n] = $1; x[n] = $2; r[n] = $2 / $1; n++ }
    END {
      # Medians by sorting each column (insertion sort: a handful of runs).
      for (i = 1; i < n; i++) for (j = i; j > 0 && r[j-1] > r[j]; j--) { t = r[j]; r[j] = r[j-1]; r[j-1] = t }
      for (i = 1; i < n; i++) for (j = i; j > 0 && f[j-1] > f[j]; j--) { t = f[j]; f[j] = f[j-1]; f[j-1] = t }
      for (i = 1; i < n; i++) for (j = i; j > 0 && x[j-1] > x[j]; j--) { t = x[j]; x[j] = x[j-1]; x[j-1] = t }
      m = int(n / 2)
      printf "%-6s find %7.1f ms  indexing %7.1f ms  median ratio %.2fx (goal <= %sx, %d pairs)\n",
        name, f[m] / 1000, x[m] / 1000, r[m], goal, n
      exit (r[m] > goal) }' || status=1
done
exit $status
