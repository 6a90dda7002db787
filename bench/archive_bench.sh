#!/bin/sh
# Indexing a tree with today's archives in the extended edition, against the
# same tree without them plus what `bsdtar -tf` takes to list the archives
# one by one: each round times the indexer (bench/index_bench, the indexing
# run as the menu starts it, extended edition) on both trees and bsdtar on
# every archive; the rounds alternate, and the median of the ratios
#   indexing(with archives) / (indexing(without) + bsdtar)
# is printed (goal 1.2x). The tree: 4,000 small files in 40 directories and,
# in the one with archives, 200 .tar.gz and 200 .7z of 8 members each.
# Usage: bench/archive_bench.sh [BUILD_DIR [RUNS]]   (default build/bench, 9)
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$src/build/bench}
runs=${2:-9}
for tool in bsdtar 7z; do
  command -v $tool >/dev/null 2>&1 || { echo "$tool is needed (libarchive-tools, p7zip-full)"; exit 2; }
done
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target index_bench >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/dvbench-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

python3 - "$work" <<'PY'
import io, os, subprocess, sys, tarfile
root = sys.argv[1]
def put(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
for top in ("plain", "archives"):
    for i in range(4000):
        put(os.path.join(root, top, "d%02d" % (i // 100), "f%05d.txt" % i), b"x" * (i % 97))
    with open(os.path.join(root, top, ".dvxlabel"), "w") as f:
        f.write(top.upper() + "\n")
members = os.path.join(root, "members")
for k in range(8):
    put(os.path.join(members, "docs", "part %d of the report.txt" % k), ("member %d\n" % k).encode() * 40)
for i in range(200):
    d = os.path.join(root, "archives", "d%02d" % (i // 5))
    with tarfile.open(os.path.join(d, "a%03d.tar.gz" % i), "w:gz") as t:
        t.add(os.path.join(members, "docs"), arcname="docs")
    subprocess.run(["7z", "a", "-bd", "-bso0", os.path.join(d, "s%03d.7z" % i), "docs"], cwd=members, check=True)
PY

now() { date +%s%N; }
list_all() { find "$work/archives" \( -name '*.tar.gz' -o -name '*.7z' \) -exec sh -c 'for a; do bsdtar -tf "$a"; done' sh {} + >/dev/null; }
export DV_BENCH_EXTENDED=1
"$build/bench/index_bench" "$work/archives" >"$work/check"
# 4,000 files and 400 archives of 8 members each (their directory entries
# skipped) when the extended rows read them.
read -r _ files <"$work/check"
[ "$files" -ge 7200 ] || { echo "the indexer listed no archive members ($files entries): extended rows off?"; exit 1; }
"$build/bench/index_bench" "$work/plain" >/dev/null
list_all
rounds=""
i=0
while [ $i -lt "$runs" ]; do
  t0=$(now)
  "$build/bench/index_bench" "$work/plain" >/dev/null
  t1=$(now)
  list_all
  t2=$(now)
  "$build/bench/index_bench" "$work/archives" >/dev/null
  t3=$(now)
  rounds="$rounds $(( (t1 - t0) / 1000 )):$(( (t2 - t1) / 1000 )):$(( (t3 - t2) / 1000 ))"
  i=$((i + 1))
done
echo "$rounds" | tr ' ' '\n' | awk -F: 'NF == 3 {
    p[n] = $1; b[n] = $2; x[n] = $3; r[n] = $3 / ($1 + $2); n++ }
  END {
    for (i = 1; i < n; i++) for (j = i; j > 0 && r[j-1] > r[j]; j--) { t = r[j]; r[j] = r[j-1]; r[j-1] = t }
    for (i = 1; i < n; i++) for (j = i; j > 0 && p[j-1] > p[j]; j--) { t = p[j]; p[j] = p[j-1]; p[j-1] = t }
    for (i = 1; i < n; i++) for (j = i; j > 0 && b[j-1] > b[j]; j--) { t = b[j]; b[j] = b[j-1]; b[j-1] = t }
    for (i = 1; i < n; i++) for (j = i; j > 0 && x[j-1] > x[j]; j--) { t = x[j]; x[j] = x[j-1]; x[j-1] = t }
    m = int(n / 2)
    printf "without archives %7.1f ms  bsdtar -tf %7.1f ms  with archives %7.1f ms  median ratio %.2fx (goal <= 1.2x, %d rounds)\n",
      p[m] / 1000, b[m] / 1000, x[m] / 1000, r[m], n
    exit (r[m] > 1.2) }'
