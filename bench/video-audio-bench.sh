#!/usr/bin/env bash
# Builds and runs the media benchmarks (release build, benchmarks on), each of which compares
# our decoding with ffmpeg on the same file in the same run and prints the ratio.
#   bench/video-audio-bench.sh [BUILD_FOLDER]   (default build/bench-media)
set -euo pipefail
root=$(cd -- "$(dirname -- "$0")/.." && pwd)
build=${1:-$root/build/bench-media}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRISKLET_BENCH=ON \
  -DBRISKLET_TESTS=OFF >/dev/null
cmake --build "$build" --target bench_video_decode bench_video_allocations bench_audio_decode
"$build/bench/bench_video_decode"
"$build/bench/bench_video_allocations"
"$build/bench/bench_audio_decode"
