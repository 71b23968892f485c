#!/usr/bin/env bash
# Builds the optimised tree and runs the page recognition benchmark, single-threaded.
# Usage: bench/tracking_bench.sh [BUILD_DIR] [extra benchmark flags...]
# Results go to stdout and, as JSON, to BUILD_DIR/tracking_recognition.json.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/release}"
shift || true
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRISKLET_BENCH=ON >/dev/null
cmake --build "$build" --target bench_tracking_recognition
"$build/bench/bench_tracking_recognition" \
  --benchmark_out="$build/tracking_recognition.json" --benchmark_out_format=json "$@"
