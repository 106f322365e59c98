#!/usr/bin/env bash
# What one change broadcast of the model costs the views under Wine, with 500 products, against
# the 16.7 ms of a frame:
#  1. the library views alone (no server): both views' update step and the repaint of a
#     1240 x 820 window, median and worst of 100 broadcasts of each kind;
#  2. the real main window while a download is in progress (its card changing at every
#     progress post, every 120 ms) beside the library views alone with the same model and
#     download, against the reference server, their ratio over ROUNDS rounds with its range.
# Prints the machine's load before and after. Needs both presets built; runs in the windows
# build's prefix, so not beside its ctest run (it ends the prefix's Wine).
#   [ORLVANE_BENCH_PARTS=1] bench/library-broadcast.sh [ROUNDS [BROADCASTS]]
#   ORLVANE_BENCH_MAIN=path/to/main_broadcast_bench.exe runs another build of the second part
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source bench/session.sh
rounds=${1:-3}
broadcasts=${2:-30}

cmake --build build/windows --target library_broadcast_bench main_broadcast_bench api_roundtrip_bench >/dev/null
state=build/windows/vendor-server-test/broadcast-bench
bash tools/vendor-server/server-ctl.sh start "$state" build/linux/tools/vendor-server/vendor-server --quiet >/dev/null
trap 'bash tools/vendor-server/server-ctl.sh stop "$state" >/dev/null 2>&1 || true; build/windows/wine-run.sh --stop >/dev/null 2>&1 || true' EXIT
bash tools/wine-https/trust-dev-ca.sh "$root/build/windows" >/dev/null

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
# the program writes CR LF line ends
build/windows/wine-run.sh build/windows/bench/library_broadcast_bench.exe | tr -d '\r'

port=$(cat "$state/port")
base="https://localhost:$port/api/dorva/v1"
ca=build/certs/dev-ca.pem
# signed in for the machine that the programs claim
machine=$(bench_machine)
email=broadcast@example.com
token=$(bench_sign_in "$base" "$state" "$email" "$machine")

# 500 products; the product's installer in pieces of 32 KiB, one every 120 ms
product=aurora-reverb
file=$(curl -s --cacert "$ca" -H "Authorization: Bearer $token" -H "X-Dorva-Machine: $machine" "$base/catalog?platform=windows&lang=en" |
  python3 -c "import json, sys; print(next(p['release']['file']['name'] for p in json.load(sys.stdin)['products'] if p['code'] == '$product'))")
override() { curl -s --cacert "$ca" -H 'Content-Type: application/json' -d "$1" "$base/test/override" >/dev/null; }
override '{"endpoint": "catalog", "answer": "repeated", "products": 500, "times": 0}'
override "{\"endpoint\": \"files/$file\", \"answer\": \"trickle\", \"ms\": 120, \"times\": 0}"

build/windows/wine-run.sh "${ORLVANE_BENCH_MAIN:-build/windows/bench/main_broadcast_bench.exe}" "$base" "$token" "$email" "$product" "$rounds" "$broadcasts" | tr -d '\r'
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
