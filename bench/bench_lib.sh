# Sourced by the benchmark scripts: the build, a work directory that goes
# at the exit, and the check that two commands print the same bytes. The
# timing itself is bench/pair_runs (paired runs, medians, load average).
# Sets root, build, pair (the timer), dv (dirvault) and work.
root=$(cd "$(dirname "$0")/.." && pwd)

# bench_setup BUILD-DIR TARGET...: a Release build of the targets.
bench_setup() {
  build=$1
  shift
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
  cmake --build "$build" -j4 --target pair_runs "$@" >/dev/null
  build=$(cd "$build" && pwd)
  pair=$build/bench/pair_runs
  dv=$build/dirvault/dirvault
  work=$(mktemp -d "${TMPDIR:-/tmp}/dvbench-XXXXXX")
  trap 'rm -rf "$work"' EXIT INT TERM
}

# bench_same WHAT FILE1 FILE2: fails unless the two outputs are the same
# bytes (a comparison of unlike outputs would time nothing useful).
bench_same() {
  if ! cmp -s "$2" "$3"; then
    echo "$1: the outputs differ ($(wc -l <"$2") and $(wc -l <"$3") lines)" >&2
    return 1
  fi
}

# bench_catalog [FILES]: the catalogue of FILES files (default 16384) and
# its configuration in $work; sets files to the number written.
bench_catalog() {
  files=$("$build/bench/catalog_make" "$work" "${1:-16384}")
}
