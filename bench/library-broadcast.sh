#!/usr/bin/env bash
# What one change broadcast of the model costs the library views under Wine, with 500 products:
# both views' update step and the repaint of a 1240 x 820 window, against the 16.7 ms of a frame.
# Prints the median and the worst of 100 broadcasts of each kind. Needs the windows preset
# configured; runs in the build's prefix, so not beside its ctest run (it ends the prefix's Wine).
#   [ORLVANE_BENCH_PARTS=1] bench/library-broadcast.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

cmake --build build/windows --target library_broadcast_bench >/dev/null
trap 'build/windows/wine-run.sh --stop >/dev/null 2>&1 || true' EXIT
# the program writes CR LF line ends
build/windows/wine-run.sh build/windows/bench/library_broadcast_bench.exe | tr -d '\r'
