#!/usr/bin/env bash
# The app idle in its first menu in a window under Xvfb: CPU time of the process (user and
# system) over 10 s, as a share of one core, beside a trivial program (sleep) in the same run.
#   bench/idle-window.sh [BUILD_FOLDER]   (default build/release)
set -euo pipefail
root=$(cd -- "$(dirname -- "$0")/.." && pwd)
build=${1:-$root/build/release}
app="$build/src/brisklet"
seconds=10
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# CPU seconds (user + system) of a process so far.
cpu_of() {
  awk -v hz="$(getconf CLK_TCK)" '{print ($14 + $15) / hz}' "/proc/$1/stat"
}

# Share of a core that process $1 uses over $seconds, after it has settled.
idle_share() {
  sleep 3
  local before after
  before=$(cpu_of "$1")
  sleep "$seconds"
  after=$(cpu_of "$1")
  awk -v a="$after" -v b="$before" -v s="$seconds" 'BEGIN {printf "%.2f", 100 * (a - b) / s}'
}

mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
read -r -t 10 display <"$work/display" || { echo "idle-window: Xvfb did not start" >&2; exit 1; }

DISPLAY=":$display" SDL_AUDIODRIVER=dummy "$app" --data-root "$work/data" \
  --asset-root "$work/assets" --app-data-root "$work/app" \
  --platform-server http://127.0.0.1:9 >/dev/null 2>&1 &
pids+=($!)
ours=$(idle_share "${pids[-1]}")
sleep $((seconds + 6)) &
pids+=($!)
peer=$(idle_share "${pids[-1]}")
echo "idle in a menu under Xvfb: ${ours}% of a core over ${seconds} s; sleep ${peer}%"
met=$(awk -v x="$ours" 'BEGIN {print (x <= 3) ? "met" : "not met"}')
echo "BENCH idle window (menu, Xvfb) | ${ours} % of a core | <= 3.00 % of a core | $met"
