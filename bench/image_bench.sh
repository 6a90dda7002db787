#!/bin/sh
# Indexes a 1.44M floppy image holding 200 files (ten of them ZIPs) and an
# ISO 9660 image holding ISO-FILES files (10,000: 500 directories), each mounted as
# drive A:, and times them against `mdir -/ -a` and `isoinfo -l` of the same
# image, whole process against whole process in paired runs; indexing is a
# job of the full-screen program alone (after its banner's hold), so
# bench/image_bench stands in for it. Prints the medians and the median
# ratio, and the instructions counted where perf can count them. Goal: at
# most 1x.
# Usage: bench/image_bench.sh [BUILD_DIR [ISO-FILES [RUNS]]]   (default
# build/bench, 10000 files, 21 runs)
# Needs: mkfs.fat, mtools, genisoimage, python3; perf optional.
set -eu
. "$(dirname "$0")/bench_lib.sh"
bench_setup "${1:-$root/build/bench}" image_bench
isofiles=${2:-10000}
runs=${3:-21}
export MTOOLS_SKIP_CHECK=1

python3 - "$work" "$isofiles" <<'PY'
import io, os, sys, zipfile
work = sys.argv[1]
flop = os.path.join(work, "floppy")
os.makedirs(flop)
for i in range(200):
    if i % 20 == 0:
        buf = io.BytesIO()
        with zipfile.ZipFile(buf, "w") as z:
            for m in range(5):
                z.writestr("dir/member%d.txt" % m, "member %d of %d\n" % (m, i))
        data, name = buf.getvalue(), "ARC%03d.ZIP" % i
    else:
        data, name = bytes(i % 251 for _ in range(4000 + i * 7)), "FILE%04d.DAT" % i
    with open(os.path.join(flop, name), "wb") as f:
        f.write(data)
cd = os.path.join(work, "cd")
for i in range(int(sys.argv[2])):
    d = os.path.join(cd, "D%02d" % (i // 500), "S%02d" % (i // 20 % 25))
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, "F%05d.TXT" % i), "wb") as f:
        f.write(b"x" * (i % 300))
PY
mkfs.fat -C -n BENCH "$work/floppy.img" 1440 >/dev/null
mcopy -i "$work/floppy.img" "$work"/floppy/* ::
genisoimage -quiet -V BENCHCD -o "$work/cd.iso" "$work/cd"

# User-space instructions of one run, where perf can count them here
# (steadier than the time on a busy machine); elsewhere the wall-clock
# figures alone.
if command -v perf >/dev/null 2>&1 && perf stat -x, -e instructions:u true >/dev/null 2>&1 &&
  perf stat -x, -e instructions:u true 2>&1 >/dev/null | awk -F, '/instructions/ { exit !($1 ~ /^[0-9]+$/) }'; then
  counting=1
else
  counting=0
  echo "perf cannot count instructions here: wall-clock times only"
fi
instructions() {
  # shellcheck disable=SC2086
  perf stat -x, -e instructions:u $1 2>&1 >/dev/null | awk -F, '/instructions/ { print $1 }'
}

status=0
run() {  # NAME OURS THEIRS
  # shellcheck disable=SC2086
  "$pair" --runs "$runs" --warmup 3 --goal "${3%% *}=1" --title "$1" -- indexing $2 -- "${3%% *}" $3 || status=1
  [ "$counting" = 1 ] || return 0
  a=$(instructions "$2") b=$(instructions "$3")
  awk -v n="$1" -v a="$a" -v b="$b" 'BEGIN { if (a ~ /^[0-9]+$/ && b ~ /^[0-9]+$/ && b > 0)
    printf "  %s: instructions %d against %d, ratio %.2f\n", n, a, b, a / b }'
}
run floppy "$build/bench/image_bench $work/floppy.img 400" "mdir -/ -a -i $work/floppy.img ::"
run iso "$build/bench/image_bench $work/cd.iso $((isofiles + 2000))" "isoinfo -l -i $work/cd.iso"
exit "$status"
