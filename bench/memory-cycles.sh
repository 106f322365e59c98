#!/usr/bin/env bash
# Whether the program keeps what it no longer needs: the private bytes and working set of one
# process under Wine that runs the real model and main component in a window
# (bench/MemoryCyclesBench.cpp), signed in to the reference server, after a warm-up, after
# SIGNINS sign-out and sign-in cycles and after INSTALLS install and uninstall cycles of a sample
# product through this build's program as the elevated runner. Prints the three figures, the
# growth, and as the noise the spread of five idle readings of the warm figure (and of the
# rounds' warm figures). Needs the linux and windows presets built; runs in the build's prefix,
# so not beside its ctest run (it installs into the prefix and ends its Wine processes).
#   [ORLVANE_BENCH_NEW_BLOCKS=1] bench/memory-cycles.sh [ROUNDS [SIGNINS [INSTALLS]]]
# (ORLVANE_BENCH_NEW_BLOCKS: also the heap blocks the install cycles left, by size; see the program.
# ORLVANE_BENCH_TRICKLE_MS=N: the product's installer comes in pieces of 32 KiB, N ms apart, so
# that every install cycle is a long download with a progress step per piece)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-1}
signins=${2:-100}
installs=${3:-50}
product=ember-drive
cd "$root"

cmake --build build/linux --target vendor-server >/dev/null
cmake --build build/windows --target memory_cycles_bench OrlvaneAudioManager sample_installers >/dev/null

state=$root/build/windows/vendor-server-test/memory-bench
work=$root/build/windows/bench-memory
temp=$(realpath build/windows/wineprefix)/drive_c/windows/temp
mkdir -p "$work" "$temp"
before=$(ls -d "$temp"/OrlvaneAudioManager-* 2>/dev/null || true)

# one account signs in again and again: its code requests may not be limited
bash tools/vendor-server/server-ctl.sh start "$state" build/linux/tools/vendor-server/vendor-server --quiet \
  --code-limit 999999 >/dev/null
cleanup() {
  bash tools/vendor-server/server-ctl.sh stop "$state"
  build/windows/wine-run.sh --stop >/dev/null 2>&1 || true
  # the runner's work folders of these jobs (each job leaves its own, as the program's do)
  for folder in "$temp"/OrlvaneAudioManager-*; do
    [ -d "$folder" ] || continue
    grep -qxF "$folder" <<<"$before" || rm -rf "$folder"
  done
  rm -rf "$work/data"
}
trap cleanup EXIT
bash tools/wine-https/trust-dev-ca.sh "$root/build/windows" >/dev/null

base="https://localhost:$(cat "$state/port")/api/dorva/v1"
if [ -n "${ORLVANE_BENCH_TRICKLE_MS:-}" ]; then
  installer=$(ls "$state/data/files" | grep -i "^$(tr -d - <<<"$product")-" | head -n 1)
  [ -n "$installer" ] || { echo "no installer of $product in the server's files" >&2; exit 1; }
  curl -sf --cacert build/certs/dev-ca.pem -H 'Content-Type: application/json' "$base/test/override" \
    -d "{\"endpoint\": \"files/$installer\", \"answer\": \"trickle\", \"ms\": $ORLVANE_BENCH_TRICKLE_MS, \"times\": 0}" >/dev/null ||
    { echo "the server took no override" >&2; exit 1; }
  echo "every download of $installer in pieces of 32 KiB, $ORLVANE_BENCH_TRICKLE_MS ms apart"
fi
program=$(find build/windows/src/app -path '*_artefacts/*' -name OrlvaneAudioManager.exe | head -n 1)
[ -n "$program" ] || { echo "the program is not built" >&2; exit 1; }
runner="Z:$(realpath "$program")"
results=$work/results.txt
: >"$results"

for round in $(seq 1 "$rounds"); do
  start=$(date +%s)
  build/windows/wine-run.sh build/windows/bench/memory_cycles_bench.exe "$base" "Z:$state/data/outbox.log" "Z:$work/data" \
    "$runner" "$product" "$signins" "$installs" | sed -u "s/\r\$//; s/^/$round /" | tee -a "$results" | grep -v '^[0-9]* figures' || true
  [ "$(grep -c "^$round figures end" "$results")" = 3 ] || { echo "round $round did not finish" >&2; exit 1; }
  echo "round $round: $(($(date +%s) - start)) s"
done

mib() { awk -v b="$1" 'BEGIN {printf "%.2f", b / 1048576}'; }
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2)}'; }
# column N of the readings of one kind: 5 private bytes, 6 working set, 7 pagefile, 8 heap bytes,
# 9 heap blocks, 10 handles, 11 threads
of() { awk -v r="$1" -v w="$2" -v c="$3" -v n="$4" '$1 == r && $2 == "figures" && $3 == w && $4 == c {print $n}' "$results"; }
spread() { sort -g | sed -n '1p;$p' | paste -sd' ' | awk '{print ($2 == "" ? 0 : $2 - $1)}'; }
kib() { awk -v b="$1" 'BEGIN {printf "%.1f", b / 1024}'; }
show() { case "$2" in mib) mib "$1" ;; kib) kib "$1" ;; *) echo "$1" ;; esac; }

echo
echo "$signins sign-in cycles, then $installs install and uninstall cycles of $product; warm: the median of five idle"
echo "readings a second apart after the warm-up; noise: their spread (KiB = 2^10 bytes, MiB = 2^20)."
echo "Under Wine 8 PrivateUsage reads 0 and PagefileUsage is the process's private memory; heap: the busy"
echo "blocks that HeapWalk lists on every heap of the process."
printf '%-5s %-22s %10s %12s %12s %10s %10s %9s\n' round figure warm "after signin" "after inst." growth noise "growth/noise"
for round in $(seq 1 "$rounds"); do
  for spec in "8 heap-in-use-KiB kib" "9 heap-blocks n" "7 pagefile-MiB mib" "6 working-set-MiB mib" "5 private-MiB mib" "10 handles n" "11 threads n"; do
    read -r column name unit <<<"$spec"
    warm=$(of "$round" warm 0 "$column" | median)
    noise=$(of "$round" warm 0 "$column" | spread)
    signed=$(of "$round" signin "$signins" "$column")
    installed=$(of "$round" install "$installs" "$column")
    growth=$(awk -v a="$installed" -v b="$warm" 'BEGIN {printf "%.0f", a - b}')
    printf '%-5s %-22s %10s %12s %12s %10s %10s %9s\n' "$round" "$name" "$(show "$warm" "$unit")" "$(show "$signed" "$unit")" "$(show "$installed" "$unit")" \
      "$(show "$growth" "$unit")" "$(show "$noise" "$unit")" "$(awk -v g="$growth" -v n="$noise" 'BEGIN {if (n > 0) printf "%.1f", g / n; else print "-"}')"
  done
done
if [ "$rounds" -gt 1 ]; then
  echo "the rounds' warm heap in use: $(for r in $(seq 1 "$rounds"); do kib "$(of "$r" warm 0 8 | median)"; printf ' '; done)KiB"
fi
echo
echo "heap in use after every tenth of the cycles (KiB):"
for round in $(seq 1 "$rounds"); do
  echo "  round $round signin:  $(awk -v r="$round" '$1 == r && $3 == "signin" {printf "%.1f ", $8 / 1024}' "$results")"
  echo "  round $round install: $(awk -v r="$round" '$1 == r && $3 == "install" {printf "%.1f ", $8 / 1024}' "$results")"
done
