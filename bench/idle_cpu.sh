#!/usr/bin/env bash
# Idle cost: starts dirvault in tmux, leaves it waiting for a key for five
# seconds and prints the CPU time it used meanwhile (user + system, from
# /proc). Fails when that is above the limit: a waiting program must block.
# Usage: bench/idle_cpu.sh [path/to/dirvault] [limit-seconds]
set -euo pipefail
cd "$(dirname "$0")/.."

bin=${1:-build/release/dirvault/dirvault}
limit=${2:-0.2}
idle_seconds=5
[ -x "$bin" ] || { echo "no dirvault binary at $bin (build it first)"; exit 2; }
bin=$(realpath "$bin")

sock="dvbench-$$"
work=$(mktemp -d)
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

tmux -L "$sock" -f /dev/null new-session -d -x 80 -y 25 -c "$work" \
  "env -i HOME=\"\$HOME\" PATH=\"\$PATH\" TERM=\"\$TERM\" $(printf %q "$bin"); sleep 60"

# Wait for the first question: from then on it only waits for a key.
for _ in $(seq 100); do
  tmux -L "$sock" capture-pane -p | grep -q "hit any key" && break
  sleep 0.1
done
tmux -L "$sock" capture-pane -p | grep -q "hit any key" || { echo "dirvault did not reach its first question"; exit 1; }

pane=$(tmux -L "$sock" display-message -p '#{pane_pid}')
pid=$(pgrep -P "$pane" -x dirvault | head -n1)
[ -n "$pid" ] || { echo "dirvault process not found"; exit 1; }

ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$pid/stat"; }
before=$(ticks)
sleep "$idle_seconds"
after=$(ticks)
hz=$(getconf CLK_TCK)

used=$(awk -v a="$after" -v b="$before" -v hz="$hz" 'BEGIN { printf "%.3f", (a - b) / hz }')
echo "idle_cpu: ${used} s of CPU in ${idle_seconds} s waiting for a key (limit ${limit} s)"
awk -v u="$used" -v l="$limit" 'BEGIN { exit !(u <= l) }' || { echo "idle_cpu: FAILED"; exit 1; }
