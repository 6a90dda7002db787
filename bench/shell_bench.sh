#!/bin/sh
# `dirvault --find '*.TXT'` over a full catalogue (16,384 files with comments
# and categories), a whole process reading the configuration and the
# database, against `grep -c TXT` of the same names in a text file:
# hyperfine times the two, a few runs each, in several rounds; the ratio of
# the medians of each round is one pair, and the median of the pairs is
# printed. Fails above the goal of 2x grep.
# Usage: bench/shell_bench.sh [build-dir]   (default build/bench, configured Release)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
rounds=${DV_BENCH_ROUNDS:-11}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target shell_bench dirvault >/dev/null
build=$(cd "$build" && pwd)  # the runs below start in the work directory
command -v hyperfine >/dev/null || { echo "shell_bench.sh needs hyperfine (apt-get install hyperfine)"; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/dvshellbench-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
"$build/bench/shell_bench" make "$work"
cd "$work"
found=$("$build/dirvault/dirvault" --find '*.TXT' --db BENCH.DIR | wc -l)
echo "database $(wc -c <BENCH.DIR) bytes, 16384 files; --find '*.TXT' prints $found lines," \
  "grep -c TXT counts $(grep -c TXT NAMES.TXT)"

i=0
while [ "$i" -lt "$rounds" ]; do
  i=$((i + 1))
  hyperfine -N --style none --warmup 2 --runs 5 --export-json "round$i.json" \
    "$build/dirvault/dirvault --find *.TXT --db BENCH.DIR" "grep -c TXT NAMES.TXT" >/dev/null 2>&1
done

python3 - "$work" "$rounds" <<'PY'
import json, statistics, sys
work, rounds = sys.argv[1], int(sys.argv[2])
finds, greps, ratios = [], [], []
for i in range(1, rounds + 1):
    with open("%s/round%d.json" % (work, i)) as f:
        find, grep = (r["median"] for r in json.load(f)["results"])
    finds.append(find); greps.append(grep); ratios.append(find / grep)
ratio = statistics.median(ratios)
print("dirvault --find %.2f ms  grep -c %.2f ms  (medians of %d rounds of 5 runs)" %
      (statistics.median(finds) * 1e3, statistics.median(greps) * 1e3, rounds))
print("find/grep %.2f (goal <= 2; median of the rounds' ratios)" % ratio)
sys.exit(1 if ratio > 2 else 0)
PY
