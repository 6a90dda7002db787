#!/bin/sh
# Indexes a 1.44M floppy image holding 200 files (ten of them ZIPs) and an
# ISO 9660 image holding 10,000 files in 500 directories, each mounted as
# drive A:, and times them against `mdir -/ -a` and `isoinfo -l` of the same
# image (whole process against whole process, paired runs with hyperfine).
# Prints the ratios of the medians. Goal: at most 1x.
# Usage: bench/image_bench.sh [BUILD_DIR]   (default build/bench)
# Needs: mkfs.fat, mtools, genisoimage, hyperfine, python3.
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$src/build/bench}
if [ ! -x "$build/bench/image_bench" ]; then
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target image_bench >/dev/null
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/dvimgbench-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
export MTOOLS_SKIP_CHECK=1

python3 - "$work" <<'PY'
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
for i in range(10000):
    d = os.path.join(cd, "D%02d" % (i // 500), "S%02d" % (i // 20 % 25))
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, "F%05d.TXT" % i), "wb") as f:
        f.write(b"x" * (i % 300))
PY
mkfs.fat -C -n BENCH "$work/floppy.img" 1440 >/dev/null
mcopy -i "$work/floppy.img" "$work"/floppy/* ::
genisoimage -quiet -V BENCHCD -o "$work/cd.iso" "$work/cd"

# User-space instructions of one run (perf, when there): steadier than the
# time on a busy machine.
instructions() {
  command -v perf >/dev/null 2>&1 || return 0
  # shellcheck disable=SC2086
  perf stat -x, -e instructions:u $1 2>&1 >/dev/null | awk -F, '/instructions/ { print $1 }'
}

run() {  # NAME OURS THEIRS
  hyperfine -N --warmup 3 --runs 30 --export-json "$work/$1.json" "$2" "$3" >/dev/null
  python3 - "$work/$1.json" "$1" "$(instructions "$2")" "$(instructions "$3")" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
ours, theirs = r[0]["median"], r[1]["median"]
print("%-8s indexing %.2f ms, oracle %.2f ms, ratio %.2fx (goal <= 1x)" % (sys.argv[2], ours * 1e3, theirs * 1e3, ours / theirs))
if sys.argv[3] and sys.argv[4]:
    a, b = int(sys.argv[3]), int(sys.argv[4])
    print("%-8s instructions %d against %d, ratio %.2fx" % (sys.argv[2], a, b, a / b))
PY
}
run floppy "$build/bench/image_bench $work/floppy.img 400" "mdir -/ -a -i $work/floppy.img ::"
run iso "$build/bench/image_bench $work/cd.iso 12000" "isoinfo -l -i $work/cd.iso"
