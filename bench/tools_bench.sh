#!/bin/sh
# The shipped companion programs on large databases, whole processes, each
# against `cat` of the same input bytes to one output: dvmerge of two
# generated BIGVAULT databases of FILES files each (default 1,000,000),
# idstamp of one (it gains the .ID entries it lacks) and dvxsplit of one
# with half of its disks marked (keys on standard input, kept open as a
# terminal's would be). Each program holds its banner on the clock (one to
# two seconds) before it reads its configuration file: a program's run is
# timed from that opening to its exit, so the hold, which no input changes,
# stays out of the figures while everything after it is in.
# GNU cat (coreutils 9 and later) copies a regular file to a regular file
# with copy_file_range: the kernel moves the pages and the bytes never pass
# through the process, whereas the programs must read every record, so cat
# is a floor no reader reaches. The programs also make their output durable
# (fsync before the rename), which cat does not: each is also timed against
# cat followed by `sync -f` of its output, on which the goal is checked, and
# against `dd bs=1M` of the same bytes (a copy through a process, with
# nothing parsed), for where the time goes. Paired runs in rotating order;
# the medians, the median ratios and the program's peak resident memory.
# Goal: at most 2x cat + sync and under 16 MB.
# Usage: bench/tools_bench.sh [build-dir [FILES [RUNS]]]   (default
# build/bench, configured Release; 1000000 files; 7 runs)
set -eu
. "$(dirname "$0")/bench_lib.sh"
bench_setup "${1:-$root/build/bench}" tools_bench dvmerge dvxsplit idstamp
files=${2:-${DV_BENCH_FILES:-1000000}}
runs=${3:-${DV_BENCH_ROUNDS:-7}}
"$build/bench/tools_bench" make "$work" "$files"
echo "inputs: $(wc -c <"$work/A.DIR") and $(wc -c <"$work/B.DIR") bytes, $files files each"
echo "cat: $(cat --version | head -n1); copy_file_range moves the bytes inside the kernel"
export DVXDISP=D
cd "$work"
# Enter for the names the prompts offer, Space on 50 of the 100 disks (one
# page of names), W to write; Y to overwrite; Enter for what else is asked.
printf 'Y\r\r\r\r\r\r\r\r' >merge.keys
printf '\rY\r\r\r\r\r\r\r\r' >stamp.keys
{ printf '\r\r\r'; printf '%50s' ''; printf 'W\r\r\r\r\r\r\r\r'; } >split.keys

status=0
# tool NAME KEYS 'OUTPUTS' ARGS...: the program against the three copies of its inputs.
tool() {
  name=$1 keys=$2 outputs=$3
  shift 3
  clean=$(for o in $outputs; do printf -- '--clean %s ' "$work/$o"; done)
  inputs=$(for a; do case $a in ?.DIR) echo "$a" ;; esac; done)
  [ "$name" = dvmerge ] || inputs=A.DIR
  # shellcheck disable=SC2086
  "$pair" --runs "$runs" --warmup 0 --timeout 120 $clean --clean "$work/CAT.OUT" --goal "cat+sync=2" \
    --title "$name $*" \
    -- "$name" --in "$keys" --cwd "$work" --timed-from DIRVAULT.CNF --makes "${outputs##* }" \
    "$build/tools/$name/$name" "$@" \
    -- cat --out "$work/CAT.OUT" cat $inputs \
    -- cat+sync sh -c 'cat "$@" >"$0" && sync -f "$0"' "$work/CAT.OUT" $inputs \
    -- "dd bs=1M" sh -c 'for f; do dd if="$f" of="$0" bs=1M oflag=append conv=notrunc status=none; done' \
    "$work/CAT.OUT" $inputs >"$work/$name.txt" || status=1
  cat "$work/$name.txt"
  awk '/peak memory/ { if ($(NF-1) + 0 >= 16) { print "  peak memory over 16 MB"; exit 1 } }' "$work/$name.txt" || status=1
}
tool dvmerge merge.keys OUT.DIR '*' A.DIR B.DIR OUT.DIR - -
tool idstamp stamp.keys ID-STAMP.DIR '*' A.DIR
tool dvxsplit split.keys '1ST_HALF.DIR 2ND_HALF.DIR' '*' A.DIR
exit "$status"
