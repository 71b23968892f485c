#!/usr/bin/env bash
# The browser build's figures beside the desktop's (bench/web/bench.js): transfer, cold load
# and the AR frame, recognition and an install's memory, in headless Chromium. Needs make web
# (build/web, with the demo content); without it, it says so and is skipped.
#   bench/web-bench.sh [BUILD_FOLDER]   (default build/release)
set -euo pipefail
root=$(cd -- "$(dirname -- "$0")/.." && pwd)
build=${1:-$root/build/release}
if [ ! -f "$root/build/web/brisklet.wasm" ] || [ ! -f "$root/demo/accounts.json" ]; then
  echo "web-bench: skipped: no browser app in build/web (make web first)"
  exit 0
fi
exec node "$root/bench/web/bench.js" "$build" "$root/demo" "$root/build/web"
