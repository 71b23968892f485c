#!/usr/bin/env bash
# Start to the first frame shown in the window and drawn headless (bench/startup.py).
#   bench/startup.sh [BUILD_FOLDER]   (default build/release)
exec python3 -B "$(dirname -- "$0")/startup.py" "$@"
