#!/usr/bin/env bash
# Times "catalog" round trips through the program's server client (under Wine, WinINet) and
# through curl (native, one process, keep-alive) against the same reference server, in one run,
# and prints the ratio: the median over ROUNDS rounds with its range, and the machine's load.
# Other builds of the client run beside it in the same rounds, each in its own order, when
# ORLVANE_BENCH_CLIENTS names them ("name=path/to/api_roundtrip_bench.exe ..."), e.g. the one
# before a change. Needs both presets built (scripts/test.sh does that).
#   bench/api-roundtrip.sh [REQUESTS [ROUNDS]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
requests=${1:-200}
rounds=${2:-5}
cd "$root"
source bench/session.sh

cmake --build build/windows --target api_roundtrip_bench >/dev/null
state=build/windows/vendor-server-test/bench
bash tools/vendor-server/server-ctl.sh start "$state" build/linux/tools/vendor-server/vendor-server --quiet >/dev/null
trap 'bash tools/vendor-server/server-ctl.sh stop "$state"; build/windows/wine-run.sh --stop' EXIT
bash tools/wine-https/trust-dev-ca.sh "$root/build/windows" >/dev/null

port=$(cat "$state/port")
base="https://localhost:$port/api/dorva/v1"
url="$base/catalog?platform=windows&lang=en"
ca=build/certs/dev-ca.pem

# one session for both clients, for the machine that the program's client claims
machine=$(bench_machine)
token=$(bench_sign_in "$base" "$state" bench@example.com "$machine")

clients=("ours=build/windows/bench/api_roundtrip_bench.exe")
for extra in ${ORLVANE_BENCH_CLIENTS:-}; do clients+=("$extra"); done
names=(curl)
for c in "${clients[@]}"; do names+=("${c%%=*}"); done

# curl: the same requests in one process, over one kept-alive connection
curl_mean() {
  local args=()
  for _ in $(seq 0 "$requests"); do args+=(-o /dev/null "$url"); done
  curl -s --cacert "$ca" -H "Authorization: Bearer $token" -H "X-Dorva-Machine: $machine" -H 'Accept: application/json' -w '%{time_total}\n' "${args[@]}" | tail -n "$requests" | awk '{s += $1} END {printf "%.3f", s * 1000 / NR}'
}

declare -A means
echo "catalog round trip, $requests requests a client, $rounds rounds; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for round in $(seq 1 "$rounds"); do
  # each round in another order: curl and the clients take turns going first
  order=("${names[@]}")
  for _ in $(seq 2 "$round"); do order=("${order[@]:1}" "${order[0]}"); done
  line="round $round:"
  for name in "${order[@]}"; do
    if [ "$name" = curl ]; then
      mean=$(curl_mean)
    else
      for c in "${clients[@]}"; do [ "${c%%=*}" = "$name" ] && exe=${c#*=}; done
      read -r _ mean < <(build/windows/wine-run.sh "$exe" "$base" "$requests" "$token" | tr -d '\r')
    fi
    means[$name]+="$mean "
    line+=" $name ${mean} ms"
  done
  echo "$line"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

# the ratio of each round's means, then their median and range
ratio() {
  paste <(tr ' ' '\n' <<<"${means[$1]}" | sed '/^$/d') <(tr ' ' '\n' <<<"${means[$2]}" | sed '/^$/d') |
    awk '{print $1 / $2}' | sort -g | awk '{v[NR] = $1} END {printf "%.2f [%.2f-%.2f]", v[int((NR + 1) / 2)], v[1], v[NR]}'
}
median_of() { tr ' ' '\n' <<<"${means[$1]}" | sed '/^$/d' | sort -g | awk '{v[NR] = $1} END {printf "%.3f", v[int((NR + 1) / 2)]}'; }

for name in "${names[@]}"; do echo "mean round trip, median of the rounds: $name $(median_of "$name") ms"; done
for c in "${clients[@]}"; do
  name=${c%%=*}
  echo "$name / curl time ratio: $(ratio "$name" curl)"
done
for c in "${clients[@]:1}"; do
  name=${c%%=*}
  echo "ours / $name time ratio: $(ratio ours "$name")"
done
