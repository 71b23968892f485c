#!/usr/bin/env bash
# A book's download in the real window against curl + bsdtar (bench/download_window.py).
#   bench/download-window.sh [BUILD_FOLDER]   (default build/release)
exec python3 -B "$(dirname -- "$0")/download_window.py" "$@"
