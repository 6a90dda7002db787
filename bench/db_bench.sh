#!/bin/sh
# Loading a full catalogue (16,384 files with comments and categories) in a
# process of its own, and loading and saving it again, against `cp` of the
# same database file: hyperfine times the three, a few runs each, in several
# rounds; the ratios of the medians of each round are one pair, and the median
# of the pairs is printed. Fails when loading takes more than 3x cp.
# Usage: bench/db_bench.sh [build-dir]   (default build/bench, configured Release)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
rounds=${DV_BENCH_ROUNDS:-11}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target db_bench >/dev/null
command -v hyperfine >/dev/null || { echo "db_bench.sh needs hyperfine (apt-get install hyperfine)"; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/dvdbbench-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
"$build/bench/db_bench" make "$work"
echo "database $(wc -c <"$work/BENCH.DIR") bytes, 16384 files"

i=0
while [ "$i" -lt "$rounds" ]; do
  i=$((i + 1))
  hyperfine -N --style none --warmup 2 --runs 5 --export-json "$work/round$i.json" \
    "$build/bench/db_bench load $work" "cp $work/BENCH.DIR $work/COPY.DIR" \
    "$build/bench/db_bench save $work" >/dev/null 2>&1
done

python3 - "$work" "$rounds" <<'PY'
import json, statistics, sys
work, rounds = sys.argv[1], int(sys.argv[2])
loads, cps, saves, ratios, save_ratios = [], [], [], [], []
for i in range(1, rounds + 1):
    with open("%s/round%d.json" % (work, i)) as f:
        load, cp, save = (r["median"] for r in json.load(f)["results"])
    loads.append(load); cps.append(cp); saves.append(save)
    ratios.append(load / cp); save_ratios.append(save / cp)
ratio = statistics.median(ratios)
print("load %.2f ms  load+save %.2f ms  cp %.2f ms  (medians of %d rounds of 5 runs)" %
      (statistics.median(loads) * 1e3, statistics.median(saves) * 1e3,
       statistics.median(cps) * 1e3, rounds))
print("load/cp %.2f (goal <= 3)  load+save/cp %.2f  (medians of the rounds' ratios)" %
      (ratio, statistics.median(save_ratios)))
sys.exit(1 if ratio > 3 else 0)
PY
