#!/bin/sh
# The extended edition at catalogue scale, whole process against whole
# process (bench/pair_runs, paired runs, median ratios, load average):
#   index    `dirvault --extended --index A:` of a tree of FILES files in
#            FILES/50 directories (FILES/500 small ZIPs among them), one disk,
#            against find -printf '%p %s %T@\n' (goal 1.5x); again with
#            "Index Hidden files" on (1.2x)
#   volumes  --volumes --extended of the catalogue of that tree indexed as
#            300 disks (a changer, one top directory each), against cp of
#            the database file (2x)
#   find     --find '*.TXT' --extended against grep printing the same lines
#            from the listing of every file (1.5x)
#   sort     --find '*.TXT' '*.DOC' --csv --sort 3,1,-6 --extended against
#            sort(1) of the same export lines (1x)
#   memory   the peak resident size of --volumes against the file's size (3x)
#   scale    each of the above at FILES and at FILES/10: at most 12x
# The outputs compared are checked to be the same bytes first, and go to
# files (grep stops at its first match when its output is /dev/null). The files
# are empty or sparse, so the tree costs inodes, not disk space.
# Usage: bench/extended_bench.sh [BUILD_DIR [FILES [RUNS]]]   (default
# build/bench, 1,000,000 files, 5 runs)
# Commands are built as words on purpose (paths without blanks):
# shellcheck disable=SC2046,SC2091
set -eu
. "$(dirname "$0")/bench_lib.sh"
bench_setup "${1:-$root/build/bench}" dirvault catalog_make
large=${2:-1000000}
runs=${3:-5}
small=$((large / 10))
disks=300

# tree DIR FILES: DISKS top directories (a label file each), FILES/50
# subdirectories spread over them, FILES files spread over those, one in
# 250 of them a small ZIP of one member, one in seven sparse of a size.
tree() {
  python3 - "$1" "$2" "$disks" <<'PY'
import io, os, sys, zipfile
root, files, disks = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
dirs = max(disks, files // 50)
exts = ("TXT", "DOC", "DAT", "C", "H", "EXE", "BAK")
paths = []
for d in range(dirs):
    p = os.path.join(root, "d%03d" % (d % disks), "s%05d" % d)
    os.makedirs(p, exist_ok=True)
    paths.append(p)
for k in range(disks):
    with open(os.path.join(root, "d%03d" % k, ".dvxlabel"), "w") as f:
        f.write("DISK%03d\n" % k)
def zip_bytes(i):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w") as z:
        z.writestr("m%07d.txt" % i, "member %d\n" % i)
    return buf.getvalue()
flags = os.O_WRONLY | os.O_CREAT | os.O_TRUNC
for i in range(files):
    d = paths[i % dirs]
    if i % 500 == 499:
        with open(os.path.join(d, "z%07d.zip" % i), "wb") as f:
            f.write(zip_bytes(i))
        continue
    fd = os.open(os.path.join(d, "f%07d.%s" % (i, exts[i % len(exts)])), flags, 0o644)
    if i % 7 == 0:
        os.ftruncate(fd, (i * 37) % 100000)
    os.close(fd)
PY
}

# The one-line listing configuration (DIRVAULT.CNF in the current
# directory), and a copy with "Index Hidden files" on: the 34th of the
# yes/no letters, the first run of 42 of them ended by a zero byte.
bench_catalog 100
cd "$work"
export HOME="$work"
mkdir hidden
python3 - DIRVAULT.CNF hidden/DIRVAULT.CNF <<'PY'
import re, sys
b = bytearray(open(sys.argv[1], "rb").read())
m = list(re.finditer(rb"[YNM]{42}\x00[YNM]+\x00", bytes(b)))
if len(m) != 1:
    sys.exit("the yes/no letters not found once in the configuration")
b[m[0].start() + 33] = ord("Y")
open(sys.argv[2], "wb").write(b)
PY

status=0
ext() { echo "$dv" --extended "$@"; }
index_cmd() { echo env "DVXDRIVES=A=$work/$1" "$dv" --extended --index A: --label BIG --db "$work/$2"; }

for n in "$large" "$small"; do
  start=$(date +%s)
  tree "$work/t$n" "$n"
  echo "tree of $n files made in $(($(date +%s) - start)) s"
  # The catalogue of 300 disks: each top directory a disk of the changer.
  env "DVXDRIVES=A=$work/t$n/d*" "$dv" --extended --index A: --db "$work/C$n.DIR" 2>/dev/null
  "$dv" --extended --find '*' --db "C$n.DIR" >"L$n.TXT"
  "$dv" --extended --find '*.TXT' '*.DOC' --csv --db "C$n.DIR" >"R$n.CSV"
  echo "catalogue of $n files: $(wc -c <"C$n.DIR") bytes, $(wc -l <"L$n.TXT") listing lines, $("$dv" --extended --volumes --db "C$n.DIR" | wc -l) volume lines"
done

echo
echo "== index, one disk of $large files (load $(cut -d' ' -f1-3 /proc/loadavg))"
# shellcheck disable=SC2046
"$pair" --runs "$runs" --goal find=1.5 --title "index $large files: dirvault --extended --index A:" \
  --clean "$work/I.DIR" -- index --makes "$work/I.DIR" $(index_cmd "t$large" I.DIR) \
  -- find find "$work/t$large" -printf '%p %s %T@\n' || status=1
# shellcheck disable=SC2046
"$pair" --runs "$runs" --goal find=1.2 --title "the same, Index Hidden files on" \
  --clean "$work/I.DIR" -- index+h --makes "$work/I.DIR" --cwd "$work/hidden" $(index_cmd "t$large" I.DIR) \
  -- find find "$work/t$large" -printf '%p %s %T@\n' || status=1

echo
echo "== the catalogue of 300 disks"
"$pair" --runs "$runs" --goal cp=2 --title "--volumes --extended, $large files" --clean "$work/copy" \
  -- volumes $(ext --volumes --db "C$large.DIR") -- cp cp "C$large.DIR" "$work/copy" || status=1

set -f
$(ext --find '*.TXT' --db "C$large.DIR") >ours.out || true
grep '^.........TXT' "L$large.TXT" >theirs.out || true
if bench_same "--find '*.TXT'" ours.out theirs.out; then
  "$pair" --runs "$runs" --goal grep=1.5 --title "--find '*.TXT' --extended: $(wc -l <ours.out) lines" \
    -- find --out "$work/o1" $(ext --find '*.TXT' --db "C$large.DIR") \
    -- grep --out "$work/o2" grep '^.........TXT' "L$large.TXT" || status=1
else
  status=2
fi

$(ext --find '*.TXT' '*.DOC' --csv --sort 3,1,-6 --db "C$large.DIR") >ours.out
LC_ALL=C sort -s -t, -k10,10 -k1,1 -k3,3nr "R$large.CSV" >theirs.out
if bench_same "--sort 3,1,-6" ours.out theirs.out; then
  "$pair" --runs "$runs" --goal sort=1 --title "--find '*.TXT' '*.DOC' --csv --sort 3,1,-6 --extended: $(wc -l <ours.out) lines" \
    -- select --out "$work/o1" $(ext --find '*.TXT' '*.DOC' --csv --sort 3,1,-6 --db "C$large.DIR") \
    -- sort --out "$work/o2" sort -s -t, -k10,10 -k1,1 -k3,3nr "R$large.CSV" || status=1
else
  status=2
fi
set +f

echo
echo "== memory of a load"
# --volumes reads the disks' records; every file selected and sorted
# (--find '*' --sort 1) is the shell's nearest to the whole catalogue held.
set -f
for n in "$large" "$small"; do
  for how in "--volumes" "--find * --csv --sort 1"; do
    # shellcheck disable=SC2086
    kb=$(/usr/bin/time -f %M "$dv" --extended $how --db "C$n.DIR" 2>&1 >"$work/o1" | tail -1)
    size=$(wc -c <"C$n.DIR")
    ratio=$(awk -v m="$kb" -v s="$size" 'BEGIN { printf "%.2f", m * 1024 / s }')
    over=$(awk -v r="$ratio" 'BEGIN { print (r > 3) ? " OVER" : "" }')
    echo "  $n files, $how: peak resident $((kb / 1024)) MB, file $((size / 1048576)) MB, ratio $ratio (goal <= 3)$over"
    [ -z "$over" ] || status=1
  done
done
set +f

echo
echo "== scale: $large against $small files (goal <= 12x)"
scale() {
  what=$1
  shift
  # shellcheck disable=SC2046
  "$pair" --runs "$runs" --goal "$small=12" --title "scale: $what" --clean "$work/I.DIR" --clean "$work/J.DIR" \
    -- "$large" --out "$work/o1" $(echo "$@" | sed "s/@N/$large/g; s/@DB/I.DIR/g") \
    -- "$small" --out "$work/o2" $(echo "$@" | sed "s/@N/$small/g; s/@DB/J.DIR/g") || status=1
}
scale index env "DVXDRIVES=A=$work/t@N" "$dv" --extended --index A: --label BIG --db "$work/@DB"
scale volumes "$dv" --extended --volumes --db "$work/C@N.DIR"
set -f
scale find "$dv" --extended --find '*.TXT' --db "$work/C@N.DIR"
scale sort "$dv" --extended --find '*.TXT' '*.DOC' --csv --sort 3,1,-6 --db "$work/C@N.DIR"
set +f
exit "$status"
