#!/bin/sh
# Builds and runs db_bench: load and save of a full catalogue against `cp` of
# the same file. Fails when either takes more than 5 times as long as cp.
# Usage: bench/db_bench.sh [build-dir]   (default build/bench, configured Release)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target db_bench >/dev/null
out=$("$build/bench/db_bench")
echo "$out"
echo "$out" | awk '/^load\/cp/ {
  if ($2 > 5 || $4 > 5) { print "over the goal of 5x cp"; exit 1 }
  print "within 5x cp" }'
