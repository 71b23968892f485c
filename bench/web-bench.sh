#!/usr/bin/env bash
# The browser build's figures beside the desktop's (bench/web/bench.js): transfer, cold load
# and the AR frame, in headless Chromium. Needs make web (build/web) and the demo content.
#   bench/web-bench.sh [BUILD_FOLDER]   (default build/release)
set -euo pipefail
root=$(cd -- "$(dirname -- "$0")/.." && pwd)
build=${1:-$root/build/release}
[ -f "$root/build/web/brisklet.wasm" ] || { echo "web-bench: no browser app in build/web (make web)" >&2; exit 1; }
exec node "$root/bench/web/bench.js" "$build" "$root/demo" "$root/build/web"
