#!/usr/bin/env bash
# Start-up and rest: runs the app and reads /proc.
#  1. start-up: the time to the first drawn frame, offscreen (as `--screenshot` runs), best of 3;
#  2. rest: the app in a real window under Xvfb on its static start screen for 10 s; the CPU
#     time it used in that time (utime + stime of /proc/PID/stat) as a share of one core.
# Every robot address is pointed at 127.0.0.1 and the servers are loopback settings, so the app
# sends nothing off this machine. Targets: first frame <= 0.3 s, rest <= 2 % of a core.
# Usage: bench/idle_cpu.sh [path/to/botblocks]   (default: build/release/src/app/botblocks)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
app=${1:-$here/build/release/src/app/botblocks}
[ -x "$app" ] || { echo "no app at $app (build first)"; exit 1; }
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export BOTBLOCKS_DATA_DIR=$data BOTBLOCKS_RESOURCES=$here/resources

best=""
for i in 1 2 3; do
  line=$(env -u DISPLAY -u WAYLAND_DISPLAY "$app" --robot 127.0.0.1 --timing --frames 2 \
           --screenshot "$data/shot.png" 2>/dev/null | grep "first frame" || true)
  ms=$(echo "$line" | sed -n 's/.*after \([0-9]*\) ms.*/\1/p')
  [ -n "$ms" ] && { [ -z "$best" ] || [ "$ms" -lt "$best" ]; } && best=$ms
done
echo "start-up to the first frame: ${best:-?} ms (target 300 ms)"

command -v xvfb-run >/dev/null || { echo "xvfb-run missing: no rest measurement"; exit 0; }
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  "$0" --robot 127.0.0.1 >/dev/null 2>&1 &
  pid=$!
  sleep 3   # past start-up and the resource check
  read -r -a a < /proc/$pid/stat
  t0=$(( ${a[13]} + ${a[14]} ))
  s0=$(date +%s.%N)
  sleep 10
  read -r -a b < /proc/$pid/stat
  t1=$(( ${b[13]} + ${b[14]} ))
  s1=$(date +%s.%N)
  kill $pid; wait $pid 2>/dev/null || true
  hz=$(getconf CLK_TCK)
  awk -v t=$((t1 - t0)) -v hz=$hz -v s0=$s0 -v s1=$s1 \
    "BEGIN { printf \"at rest on the start screen: %.2f %% of a core over %.1f s (target 2 %%)\n\", 100 * t / hz / (s1 - s0), s1 - s0 }"
' "$app"
