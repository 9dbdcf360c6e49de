#!/usr/bin/env bash
# CAPTURE on two display sizes: the build tree's own 1280 x 800 display, then a
# 3840 x 2160 Xvfb display with a prefix and wineserver of its own (a prefix is
# tied to one display). What this script starts for the large display is
# stopped again when it ends.
#   capture_bench.sh <wine-run.sh> <capture_bench.exe> <large-display state dir> [runs]
set -u
run=$1 exe=$2 large_state=$3 runs=${4:-5}
"$run" "$exe" "$runs" 1280x800 || exit 1
trap 'ZELKOR_WINE_STATE="$large_state" "$run" --stop' EXIT
ZELKOR_WINE_STATE="$large_state" ZELKOR_XVFB_SCREEN=3840x2160x24 "$run" "$exe" "$runs" 3840x2160
