#!/bin/sh
# The companion programs on large databases, each against `cat` of the same
# input bytes to one output: dvmerge of two generated BIGVAULT databases of
# 1,000,000 files each, idstamp of one (it gains the .ID entries it lacks)
# and dvxsplit of one with half of its disks marked (keys from a pipe).
# GNU cat (coreutils 9 and later) copies a regular file to a regular file
# with copy_file_range: the kernel moves the pages and the bytes never pass
# through the process, whereas the programs must read every record, so cat
# is a floor no reader reaches. The programs also make their output durable
# (fsync before the rename), which cat does not: each is also timed against
# cat followed by `sync -f` of its output, on which the goal is checked, and
# against `dd bs=1M` of the same bytes (a copy through a process, with
# nothing parsed), for where the time goes.
# Runs in rotating order; the median of each round's ratios and the largest
# resident memory of the program's runs are printed.
# Goal: at most 2x cat + sync and under 16 MB.
# Usage: bench/tools_bench.sh [build-dir]   (default build/bench, configured Release)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
rounds=${DV_BENCH_ROUNDS:-7}
files=${DV_BENCH_FILES:-1000000}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target tools_bench >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/dvtoolsbench-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
"$build/bench/tools_bench" make "$work" "$files"
echo "inputs: $(wc -c <"$work/A.DIR") and $(wc -c <"$work/B.DIR") bytes, $files files each"

python3 - "$build/bench/tools_bench" "$work" "$rounds" <<'PY'
import os, statistics, subprocess, sys, time
exe, work, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
A, B = os.path.join(work, "A.DIR"), os.path.join(work, "B.DIR")
# Enter for the input and both output names, Space on 50 of the 100 disks
# (one page of names), W to write.
split_keys = b"\r\r\r" + b" " * 50 + b"W"

def timed(argv, stdin_bytes=None, stdout_path=None):
    for name in ("OUT.DIR", "ID-STAMP.DIR", "1ST_HALF.DIR", "2ND_HALF.DIR", "CAT.OUT"):
        try: os.unlink(os.path.join(work, name))
        except FileNotFoundError: pass
    out = open(stdout_path, "wb") if stdout_path else subprocess.DEVNULL
    t = time.perf_counter()
    p = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=out, stderr=subprocess.PIPE)
    p.stdin.write(stdin_bytes or b""); p.stdin.close()
    _, status, usage = os.wait4(p.pid, 0)
    elapsed = time.perf_counter() - t
    err = p.stderr.read()
    if stdout_path: out.close()
    if status != 0:
        sys.exit("%s failed: %s" % (argv, err.decode(errors="replace")[-2000:]))
    return elapsed, usage

cases = [
    ("dvmerge", [exe, "merge", work], None, [A, B]),
    ("idstamp", [exe, "stamp", work], None, [A]),
    ("dvxsplit", [exe, "split", work], split_keys, [A]),
]
cat_out = os.path.join(work, "CAT.OUT")
cat_version = subprocess.run(["cat", "--version"], capture_output=True, text=True).stdout.splitlines()[0]
print("cat: %s; copy_file_range moves the bytes inside the kernel" % cat_version)
print("ratio: the program's time over cat's; durable: over cat followed by sync -f of its output;"
      " dd: over dd bs=1M (read and written by a process)")
failed = False
for name, argv, keys, inputs in cases:
    runs = [
        lambda: timed(argv, keys)[0],
        lambda: timed(["cat"] + inputs, None, cat_out)[0],
        lambda: timed(["sh", "-c", 'cat "$@" >"$0" && sync -f "$0"', cat_out] + inputs)[0],
        lambda: timed(["sh", "-c", 'for f; do dd if="$f" of="$0" bs=1M oflag=append conv=notrunc status=none; done',
                       cat_out] + inputs)[0],
    ]
    ratios, synced, copied, tools, cats, syncs, dds, peak = [], [], [], [], [], [], [], 0.0
    for i in range(rounds):
        r = {}
        for k in range(len(runs)):
            which = (i + k) % len(runs)
            r[which] = runs[which]()
        tools.append(r[0]); cats.append(r[1]); syncs.append(r[2]); dds.append(r[3])
        ratios.append(r[0] / r[1]); synced.append(r[0] / r[2]); copied.append(r[0] / r[3])
    # Resident memory of the program alone: through time(1), since a child
    # forked from this interpreter would count the interpreter's pages.
    timed(["/usr/bin/time", "-f", "%M", "-o", os.path.join(work, "rss")] + argv, keys)
    with open(os.path.join(work, "rss")) as f:
        peak = max(peak, int(f.read().split()[-1]) / 1024.0)
    ratio, durable = statistics.median(ratios), statistics.median(synced)
    print("%-8s %7.1f ms  cat %6.1f ms  cat+sync %6.1f ms  dd %6.1f ms  ratio %.2f  durable %.2f (goal <= 2)"
          "  dd %.2f  peak memory %.1f MB (goal < 16)"
          % (name, statistics.median(tools) * 1e3, statistics.median(cats) * 1e3,
             statistics.median(syncs) * 1e3, statistics.median(dds) * 1e3, ratio, durable,
             statistics.median(copied), peak))
    failed |= durable > 2 or peak >= 16
sys.exit(1 if failed else 0)
PY
