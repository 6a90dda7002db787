#!/bin/sh
# Indexing a tree with today's archives in the extended edition, against the
# same tree without them plus what `bsdtar -tf` takes to list the archives
# one by one, in paired runs (bench/pair_runs): the median of the ratios
#   indexing(with archives) / (indexing(without) + bsdtar)
# is printed (goal 1.2x), the extended edition on both sides. The tree:
# 4,000 small files in 40 directories and, in the one with archives, 200
# .tar.gz and 200 .7z of 8 members each.
# Both sides run the shipped program: `dirvault --extended --index A:`, A:
# the tree, into a new database.
# Usage: bench/archive_bench.sh [BUILD_DIR [RUNS]]   (default build/bench, 9)
set -eu
. "$(dirname "$0")/bench_lib.sh"
for tool in bsdtar 7z; do
  command -v $tool >/dev/null 2>&1 || { echo "$tool is needed (libarchive-tools, p7zip-full)"; exit 2; }
done
bench_setup "${1:-$root/build/bench}" dirvault catalog_make
runs=${2:-9}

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

# The configuration with the tables at their largest (DIRVAULT.CNF, read
# from the current directory).
bench_catalog 16384
cd "$work"
export HOME="$work"
index() { echo env "DVXDRIVES=A=$work/$1" "$dv" --extended --index A: --db "$work/$1.dir"; }
$(index archives)
$(index plain)
# 4,000 files and 400 archives of 8 members each (their directory entries
# skipped) when the extended rows read them.
found=$("$dv" --extended --find '*.*' --csv --db "$work/archives.dir" | wc -l)
[ "$found" -ge 7200 ] || { echo "the indexer listed no archive members ($found entries): extended rows off?"; exit 1; }
# The other side: the same tree without the archives, then bsdtar -tf on
# each archive, one process after the other.
find "$work/archives" \( -name '*.tar.gz' -o -name '*.7z' \) | sort >"$work/list"
cat >"$work/baseline.sh" <<EOS
rm -f "$work/plain.dir"
$(index plain)
while read -r a; do bsdtar -tf "\$a"; done <"$work/list" >/dev/null
EOS
# shellcheck disable=SC2046
"$pair" --runs "$runs" --goal "plain+bsdtar=1.2" --title "400 archives" --clean "$work/archives.dir" \
  -- indexing $(index archives) -- plain+bsdtar sh "$work/baseline.sh"
