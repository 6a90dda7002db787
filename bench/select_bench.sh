#!/bin/sh
# Builds and runs select_bench: selection and sort of a full catalogue, and
# then with the listing and the export file written too, against sort(1) of
# the same rows as CSV. Fails above the goal of 1x.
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
echo "$out" | awk '/^(select\+sort|listing\+export)\/sort/ {
  if ($2 > 1) { print $1 ": over the goal of 1x sort(1)"; bad = 1 } else print $1 ": within 1x sort(1)" }
  END { exit bad }'
