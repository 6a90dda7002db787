#!/bin/sh
# Builds and runs import_bench: the comment import of a 16,000-line list
# into a full catalogue, a whole process, against join(1) of the same names
# sorted. Fails above the goal of 2x.
# Usage: bench/import_bench.sh [build-dir]   (default build/bench, configured Release)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target import_bench >/dev/null
status=0
"$build/bench/import_bench" || status=$?
[ "$status" -eq 1 ] && echo "import: over the goal of 2x join"
exit "$status"
