#!/usr/bin/env bash
# The AR frame as the window runs it, on a moving camera picture (bench/ar_frame_window.py).
#   bench/ar-frame-window.sh [BUILD_FOLDER]   (default build/release)
exec python3 -B "$(dirname -- "$0")/ar_frame_window.py" "$@"
