#!/bin/sh
# Builds and runs select_bench: selection and sort of a full catalogue
# against sort(1) of the same rows as CSV. Fails above the goal of 1x.
# Usage: bench/select_bench.sh [build-dir]   (default build/bench, configured Release)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target select_bench >/dev/null
out=$("$build/bench/select_bench")
echo "$out"
echo "$out" | awk '/^select\+sort\/sort/ {
  if ($2 > 1) { print "over the goal of 1x sort(1)"; exit 1 }
  print "within 1x sort(1)" }'
