#!/usr/bin/env bash
# Downloads a 256 MiB and a 1 GiB installer from the reference server, in turns, through the
# program's own transfer under Wine (the model's install() of a product whose offer is that
# file: bench/ModelTransferBench.cpp), through a bare WinINet reader in the same prefix (the
# limit under Wine: bench/WinInetRead.c) and through curl natively (reading only), and prints
# the throughput of each and their ratios; then the time from the end of the program's transfer
# to "waiting" (size, SHA-256 and signature checked) beside `openssl dgst -sha256` of the same
# file. Needs the linux and windows presets built (scripts/test.sh does that).
#   bench/transfer.sh [ROUNDS]
# ORLVANE_BENCH_BEFORE=path/to/model_transfer_bench.exe runs another build of the program's
# transfer in the same rounds (e.g. the one before a change), with its ratios.
# The large files are made once in build/windows/bench-transfer (never committed).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-3}
cd "$root"

cmake --build build/linux --target vendor-server >/dev/null
cmake --build build/windows --target model_transfer_bench wininet_read >/dev/null

work=$root/build/windows/bench-transfer
state=$root/build/windows/vendor-server-test/transfer-bench
mkdir -p "$work/installers"

# random bytes: nothing on the way could compress them
declare -A versionOf=([256]=1.0.0 [1024]=1.0.1)
product=test-large-download
for mib in 256 1024; do
  file="$work/installers/TestLargeDownload-${mib}MiB-Setup.exe"
  if [ "$(stat -c %s "$file" 2>/dev/null || echo 0)" != $((mib * 1048576)) ]; then
    echo "making $file"
    openssl rand -out "$file" $((mib * 1048576))
  fi
done

# the server offers them as two versions of one test product; test/offer picks the one to fetch
cat >"$work/installers.json" <<EOF
{ "installers": [
  { "product": "$product", "name": "Test Large Download", "version": "1.0.0", "platform": "windows", "kind": "plugin",
    "receipt": "hklm", "test": true, "file_name": "TestLargeDownload-256MiB-Setup.exe",
    "file": "$work/installers/TestLargeDownload-256MiB-Setup.exe" },
  { "product": "$product", "name": "Test Large Download", "version": "1.0.1", "platform": "windows", "kind": "plugin",
    "receipt": "hklm", "test": true, "file_name": "TestLargeDownload-1024MiB-Setup.exe",
    "file": "$work/installers/TestLargeDownload-1024MiB-Setup.exe" } ] }
EOF

bash tools/vendor-server/server-ctl.sh start "$state" build/linux/tools/vendor-server/vendor-server --quiet \
  --installers "$work/installers.json" --test-products >/dev/null
trap 'bash tools/vendor-server/server-ctl.sh stop "$state"; build/windows/wine-run.sh --stop; rm -rf "$work/data" "$work/wininet-copy.bin"' EXIT
bash tools/wine-https/trust-dev-ca.sh "$root/build/windows" >/dev/null

port=$(cat "$state/port")
base="https://localhost:$port/api/dorva/v1"
ca=build/certs/dev-ca.pem
json=(-s --cacert "$ca" -H 'Content-Type: application/json')

# a session for the references' download addresses, signed in with the e-mailed code
email=transfer-references@example.com
machine=$(printf '0%.0s' $(seq 1 64))
curl "${json[@]}" -d "{\"email\":\"$email\",\"lang\":\"en\"}" "$base/code" >/dev/null
code=$(grep "\"$email\"" "$state/data/outbox.log" | tail -n 1 | sed 's/.*"code":"\([0-9]*\)".*/\1/')
token=$(curl "${json[@]}" \
  -d "{\"machine\":\"$machine\",\"machine_name\":\"bench\",\"os\":\"Windows\",\"email\":\"$email\",\"code\":\"$code\",\"app_version\":\"1.0.0.4\",\"lang\":\"en\"}" \
  "$base/sign-in" | sed 's/.*"session":"\([^"]*\)".*/\1/')

download_url() {
  curl "${json[@]}" -H "Authorization: Bearer $token" -H "X-Dorva-Machine: $machine" -d "{\"product\":\"$product\",\"platform\":\"windows\"}" "$base/download" \
    | sed 's/.*"url":"\([^"]*\)".*/\1/'
}

wine() { build/windows/wine-run.sh "$@" | tr -d '\r'; }
mbps() { awk -v b="$1" -v s="$2" 'BEGIN {printf "%.1f", b / s / 1e6}'; }
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2)}'; }

results=$work/results.txt
: >"$results"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for mib in 256 1024; do
  curl "${json[@]}" -d "{\"product\":\"$product\",\"version\":\"${versionOf[$mib]}\"}" "$base/test/offer" >/dev/null
  bytes=$((mib * 1048576))
  for round in $(seq 1 "$rounds"); do
    # in turns, so that a slower phase of the machine falls on all alike
    read -r got seconds < <(wine build/windows/bench/wininet_read.exe "$(download_url)")
    [ "$got" = "$bytes" ] || { echo "the WinINet reader got $got bytes" >&2; exit 1; }
    echo "$mib wininet $seconds" >>"$results"

    read -r got seconds < <(wine build/windows/bench/wininet_read.exe "$(download_url)" "Z:$work/wininet-copy.bin")
    [ "$got" = "$bytes" ] || { echo "the WinINet reader got $got bytes" >&2; exit 1; }
    echo "$mib wininet-file $seconds" >>"$results"

    read -r got transfer check file < <(wine build/windows/bench/model_transfer_bench.exe "$base" "Z:$state/data/outbox.log" "Z:$work/data" "$product")
    [ "$got" = "$bytes" ] || { echo "the program's transfer got $got bytes" >&2; exit 1; }
    echo "$mib program $transfer" >>"$results"
    echo "$mib check $check" >>"$results"

    if [ -n "${ORLVANE_BENCH_BEFORE:-}" ]; then
      read -r got transfer _ _ < <(wine "$ORLVANE_BENCH_BEFORE" "$base" "Z:$state/data/outbox.log" "Z:$work/data" "$product")
      [ "$got" = "$bytes" ] || { echo "the other build's transfer got $got bytes" >&2; exit 1; }
      echo "$mib before $transfer" >>"$results"
    fi

    # the same bytes, hashed by openssl from the page cache as the program's check read them
    verified=$(find "$work/data" -name "*_TestLargeDownload-${mib}MiB-Setup.exe" | head -n 1)
    start=$(date +%s.%N)
    openssl dgst -sha256 "$verified" >/dev/null
    echo "$mib openssl $(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN {printf "%.6f", b - a}')" >>"$results"

    read -r got seconds < <(curl -s --cacert "$ca" -o /dev/null -w '%{size_download} %{time_total}\n' "$(download_url)")
    [ "$got" = "$bytes" ] || { echo "curl got $got bytes" >&2; exit 1; }
    echo "$mib curl $seconds" >>"$results"
    echo "  $mib MiB round $round: $(grep "^$mib " "$results" | tail -n "$([ -n "${ORLVANE_BENCH_BEFORE:-}" ] && echo 7 || echo 6)" | awk '{printf "%s %.3f s  ", $2, $3}')"
  done
done

of() { grep "^$1 $2 " "$results" | awk '{print $3}' | median; }
# the ratio of each round, of times measured side by side
ratios() { paste <(grep "^$1 $2 " "$results" | awk '{print $3}') <(grep "^$1 $3 " "$results" | awk '{print $3}') | awk '{printf "%.2f\n", $1 / $2}'; }
ratio() { ratios "$@" | median; }
range() { ratios "$@" | sort -g | sed -n '1p;$p' | paste -sd- ; }

echo
echo "medians of $rounds rounds (MB/s = 10^6 bytes per second; a ratio is the median of the rounds' ratios, their range in brackets)"
for mib in 256 1024; do
  bytes=$((mib * 1048576))
  echo "$mib MiB:"
  printf '  %-44s %7s MB/s\n' "program (model install, InstallerTransfer)" "$(mbps $bytes "$(of "$mib" program)")"
  printf '  %-44s %7s MB/s   program / reader %s [%s] (goal >= 0.90)\n' "WinINet reader, 64 KiB reads, no file" "$(mbps $bytes "$(of "$mib" wininet)")" "$(ratio "$mib" wininet program)" "$(range "$mib" wininet program)"
  printf '  %-44s %7s MB/s   program / reader %s [%s]\n' "WinINet reader, 64 KiB reads, into a file" "$(mbps $bytes "$(of "$mib" wininet-file)")" "$(ratio "$mib" wininet-file program)" "$(range "$mib" wininet-file program)"
  printf '  %-44s %7s MB/s   program / curl %s [%s]\n' "curl, native, no file" "$(mbps $bytes "$(of "$mib" curl)")" "$(ratio "$mib" curl program)" "$(range "$mib" curl program)"
  if [ -n "${ORLVANE_BENCH_BEFORE:-}" ]; then
    printf '  %-44s %7s MB/s   program / reader %s [%s]; program / other build %s [%s]\n' "the other build's transfer" "$(mbps $bytes "$(of "$mib" before)")" "$(ratio "$mib" wininet before)" "$(range "$mib" wininet before)" "$(ratio "$mib" before program)" "$(range "$mib" before program)"
  fi
  printf '  %-44s %7.3f s      openssl dgst -sha256 %.3f s; openssl time / program time %s [%s]\n' "end of transfer to waiting" "$(of "$mib" check)" "$(of "$mib" openssl)" "$(ratio "$mib" openssl check)" "$(range "$mib" openssl check)"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
