#!/usr/bin/env bash
# Times "catalog" round trips through the program's server client (under Wine, WinINet) and
# through curl (native, one process, keep-alive) against the same reference server, in one run,
# and prints the ratio. Needs both presets built (scripts/test.sh does that).
#   bench/api-roundtrip.sh [REQUESTS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
requests=${1:-200}
cd "$root"

cmake --build build/windows --target api_roundtrip_bench >/dev/null
state=build/windows/vendor-server-test/bench
bash tools/vendor-server/server-ctl.sh start "$state" build/linux/tools/vendor-server/vendor-server --quiet >/dev/null
trap 'bash tools/vendor-server/server-ctl.sh stop "$state"; build/windows/wine-run.sh --stop' EXIT
bash tools/wine-https/trust-dev-ca.sh "$root/build/windows" >/dev/null

port=$(cat "$state/port")
base="https://localhost:$port/api/dorva/v1"
url="$base/catalog?platform=windows&lang=en"
ca=build/certs/dev-ca.pem

# one session for both clients, signed in with the e-mailed code for the machine that the
# program's client claims (the server takes a token only with it)
machine=$(build/windows/wine-run.sh build/windows/bench/api_roundtrip_bench.exe --machine | tr -d '\r')
email=bench@example.com
curl -s --cacert "$ca" -H 'Content-Type: application/json' -d "{\"email\":\"$email\",\"lang\":\"en\"}" "$base/code" >/dev/null
code=$(grep "\"$email\"" "$state/data/outbox.log" | tail -n 1 | sed 's/.*"code":"\([0-9]*\)".*/\1/')
token=$(curl -s --cacert "$ca" -H 'Content-Type: application/json' \
  -d "{\"machine\":\"$machine\",\"machine_name\":\"bench\",\"os\":\"Windows\",\"email\":\"$email\",\"code\":\"$code\",\"app_version\":\"1.0.0.4\",\"lang\":\"en\"}" \
  "$base/sign-in" | sed 's/.*"session":"\([^"]*\)".*/\1/')

read -r ours_median ours_mean < <(build/windows/wine-run.sh build/windows/bench/api_roundtrip_bench.exe "$base" "$requests" "$token" | tr -d '\r')

# curl: the same requests in one process, over one kept-alive connection
args=()
for _ in $(seq 0 "$requests"); do args+=(-o /dev/null "$url"); done
curl_total=$(curl -s --cacert "$ca" -H "Authorization: Bearer $token" -H "X-Dorva-Machine: $machine" -H 'Accept: application/json' -w '%{time_total}\n' "${args[@]}" | tail -n "$requests" | awk '{s += $1} END {printf "%.3f", s * 1000 / NR}')

ratio=$(awk -v a="$ours_mean" -v b="$curl_total" 'BEGIN {printf "%.2f", a / b}')
echo "catalog round trip, $requests requests: dorva::Api under Wine mean ${ours_mean} ms (median ${ours_median} ms), curl mean ${curl_total} ms"
echo "dorva::Api / curl time ratio: $ratio"
