#!/usr/bin/env bash
# Runs the real botblocks program under Xvfb with the virtual robot on loopback and drives it with
# real X events (xdotool): home -> connect robot -> robot hotspot -> (connected) -> new project.
# The app's automation script (written by the test) saves a screenshot of each screen into OUT;
# a click waits for the screenshot of the screen it belongs to. Every wait is bounded.
#   xvfb_flow.sh BUILD_DIR SOURCE_DIR OUT_DIR SCRIPT REPLY_PORT
set -euo pipefail
build=$1 src=$2 out=$3 script=$4 reply=$5

if [ "${XVFB_FLOW_INNER:-}" != 1 ]; then
  exec env XVFB_FLOW_INNER=1 xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" "$0" "$@"
fi

robot_pid="" app_pid=""
cleanup() {
  for p in $app_pid $robot_pid; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
}
trap cleanup EXIT

export BOTBLOCKS_DATA_DIR="$out/data" BOTBLOCKS_RESOURCES="$src/resources"
mkdir -p "$BOTBLOCKS_DATA_DIR"
# Its firmware is the package's, so no firmware offer comes over the screens (that offer has its
# own test).
"$build/src/sim/cli/botblocks-robot" serve --host 127.0.0.1 --state "$out/robot" --reply-port "$reply" \
  --firmware-version 4.8.2.0 \
  --discovery-port 0 --tcp-port 0 --data-port 0 --file-port 0 --resources "$BOTBLOCKS_RESOURCES" \
  </dev/null >"$out/robot.out" 2>&1 &
robot_pid=$!
line=""
for _ in $(seq 1 100); do  # at most 10 s
  line=$(grep -m1 "discovery UDP" "$out/robot.out" || true)
  [ -n "$line" ] && break
  sleep 0.1
done
[ -n "$line" ] || { echo "xvfb_flow: the virtual robot did not start" >&2; cat "$out/robot.out" >&2; exit 1; }
port() { sed -E "s/.*$1 ([0-9]+).*/\\1/" <<<"$line"; }

"$build/src/app/botblocks" --width 1280 --height 800 --robot 127.0.0.1 --script "$script" \
  --setting "net_port_reply=$reply" --setting "net_port_broadcast=$(port 'discovery UDP')" \
  --setting "net_port_tcp=$(port ', TCP')" --setting "net_port_robot_data=$(port 'data UDP')" \
  --setting "host_file_port=$(port 'files TCP')" --setting "net_port_local_8890=0" \
  --setting "selectMachineType=8" >"$out/app.out" 2>&1 &
app_pid=$!

# Waits (at most 30 s) for the screenshot NAME of the automation script.
wait_for() {
  for _ in $(seq 1 300); do
    [ -s "$out/$1.png" ] && { sleep 0.2; return 0; }
    kill -0 "$app_pid" 2>/dev/null || { echo "xvfb_flow: the app ended before $1" >&2; cat "$out/app.out" >&2; exit 1; }
    sleep 0.1
  done
  echo "xvfb_flow: no $1 within 30 s" >&2
  cat "$out/app.out" >&2
  exit 1
}
click() { xdotool mousemove --window "$win" "$1" "$2" click 1; }

wait_for xvfb_home
win=$(xdotool search --name '^botblocks$' | head -1)
[ -n "$win" ] || { echo "xvfb_flow: no botblocks window" >&2; exit 1; }
click 232 522          # "Connect robot"
wait_for xvfb_scanning
click 640 630          # "Robot hotspot"
wait_for xvfb_connected
click 640 522          # "New project"
wait_for xvfb_editor
for _ in $(seq 1 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done  # the script quits the app
wait "$app_pid"
app_pid=""
