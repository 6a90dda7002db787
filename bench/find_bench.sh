#!/bin/sh
# Builds and runs find_bench: the text search over a full catalogue against
# grep -c of the same texts. Fails above the goal of 2x.
# Usage: bench/find_bench.sh [build-dir]   (default build/bench, configured Release)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target find_bench >/dev/null
out=$("$build/bench/find_bench")
echo "$out"
echo "$out" | awk '/^search\/grep/ {
  if ($2 > 2) { print "text search: over the goal of 2x grep -c"; bad = 1 } else print "text search: within 2x grep -c" }
  END { exit bad }'
