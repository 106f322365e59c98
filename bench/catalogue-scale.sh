#!/usr/bin/env bash
# A vendor with 2,000 products: the reference server with a generated catalogue (the demo's
# products repeated under codes and names of their own, the pictures shared), and the program
# under Wine (bench/CatalogueScaleBench.cpp: the real model and main component in a window) timed
# from a refresh to the repainted library, beside the bare request of the same answer through
# the program's client and the JSON parsing of it alone, and beside the same with the demo
# catalogue; then scrolling and search at that size against the 16.7 ms of a frame. Runs the
# demo and the large catalogue in turns. Needs the linux and windows presets built; runs in the
# build's prefix, so not beside its ctest run (it ends the prefix's Wine processes).
#   bench/catalogue-scale.sh [ROUNDS [PRODUCTS [REFRESHES]]]
#   ORLVANE_BENCH_SCALE=path/to/catalogue_scale_bench.exe runs another build (e.g. the one before a change)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-3}
products=${2:-2000}
refreshes=${3:-10}
cd "$root"

cmake --build build/linux --target vendor-server >/dev/null
cmake --build build/windows --target catalogue_scale_bench >/dev/null
# the test products of the sample installers are left out: the catalogue is the demo's or its copies
export ORLVANE_SAMPLE_INSTALLERS=

states=$root/build/windows/vendor-server-test/scale-bench
work=$root/build/windows/bench-scale
server=build/linux/tools/vendor-server/vendor-server
mkdir -p "$work"

cleanup() {
  for kind in demo large; do bash tools/vendor-server/server-ctl.sh stop "$states/$kind"; done
  build/windows/wine-run.sh --stop >/dev/null 2>&1 || true
  rm -rf "$work/data"
}
trap cleanup EXIT

bash tools/vendor-server/server-ctl.sh start "$states/demo" "$server" --quiet >/dev/null
# the large one: started once for its demo data, its catalog.json grown, started again on it
bash tools/vendor-server/server-ctl.sh start "$states/large" "$server" --quiet >/dev/null
bash tools/vendor-server/server-ctl.sh stop "$states/large"
python3 - "$states/large/data/catalog.json" "$products" <<'PY'
import copy, json, sys
path, wanted = sys.argv[1], int(sys.argv[2])
catalogue = json.load(open(path, encoding="utf-8"))
# every account sees these (the staff-only ones are left as they are)
seen = [p for p in catalogue["products"] if p.get("status") != "hidden"]
products = list(catalogue["products"])
n = 0
while len([p for p in products if p.get("status") != "hidden"]) < wanted:
    original = seen[n % len(seen)]
    n += 1
    product = copy.deepcopy(original)
    product["code"] = product["slug"] = "%s-%04d" % (original["code"], n)
    for field in ("name", "full_name"):
        if isinstance(product.get(field), str):
            product[field] = "%s %d" % (product[field], n)
    products.append(product)
catalogue["products"] = products
json.dump(catalogue, open(path, "w", encoding="utf-8"), ensure_ascii=False, indent=1)
PY
bash tools/vendor-server/server-ctl.sh resume "$states/large" >/dev/null
bash tools/wine-https/trust-dev-ca.sh "$root/build/windows" >/dev/null

results=$work/results.txt
: >"$results"
for round in $(seq 1 "$rounds"); do
  for kind in demo large; do
    base="https://localhost:$(cat "$states/$kind/port")/api/dorva/v1"
    build/windows/wine-run.sh "${ORLVANE_BENCH_SCALE:-build/windows/bench/catalogue_scale_bench.exe}" "$base" "Z:$states/$kind/data/outbox.log" "Z:$work/data" "$refreshes" \
      | tr -d '\r' | sed "s/^/$kind $round /" >>"$results"
    grep -q "^$kind $round time refresh " "$results" || { echo "the $kind catalogue did not refresh in round $round:" >&2; grep "^$kind $round " "$results" >&2; exit 1; }
  done
  echo "round $round: $(grep "^large $round products" "$results" | cut -d' ' -f3-)"
done

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2)}'; }
# the median over the rounds of the rounds' medians (column 5) or worst (column 6)
of() { awk -v k="$1" -v w="$2" -v c="${3:-5}" '$1 == k && $3 == "time" && $4 == w {print $c}' "$results" | median; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
# the median of the rounds' ratios of two figures, and their range
ratios() {
  paste <(awk -v k="$1" -v w="$2" '$1 == k && $3 == "time" && $4 == w {print $5}' "$results") \
    <(awk -v k="$3" -v w="$4" '$1 == k && $3 == "time" && $4 == w {print $5}' "$results") | awk '{printf "%.2f\n", $1 / $2}'
}
ratioText() { echo "$(ratios "$@" | median) [$(ratios "$@" | sort -g | sed -n '1p;$p' | paste -sd-)]"; }

echo
echo "$(grep -m1 '^large 1 products' "$results" | cut -d' ' -f3-) against the demo's $(grep -m1 '^demo 1 products' "$results" | cut -d' ' -f4);" \
  "answers of $(grep -m1 '^large 1 answer bytes' "$results" | cut -d' ' -f5) and $(grep -m1 '^demo 1 answer bytes' "$results" | cut -d' ' -f5) bytes"
echo "medians of $rounds rounds of $refreshes (ms; a ratio is the median of the rounds' ratios, their range in brackets)"
printf '  %-46s %9s %9s %s\n' "" demo large "large / demo"
for what in refresh refresh.answer refresh.update refresh.paint bare-request parse-alone records-alone library-json-alone; do
  printf '  %-46s %9.2f %9.2f %s\n' "$what" "$(of demo $what)" "$(of large $what)" "$(ratioText large $what demo $what)"
done
echo "  large: refresh to repaint / bare request $(ratioText large refresh large bare-request)," \
  "views' update step / JSON parsing alone $(ratioText large refresh.update large parse-alone)"
echo "at $products products, against a frame of 16.7 ms (median, worst of the rounds' worst):"
for what in refresh.paint scroll-step search-key search-key.update; do
  printf '  %-24s median %8.2f ms (%.2f frames), worst %8.2f ms; demo median %.2f ms\n' "$what" "$(of large $what)" \
    "$(awk -v t="$(of large $what)" 'BEGIN {printf "%.2f", t / 16.667}')" \
    "$(awk -v k=large -v w="$what" '$1 == k && $3 == "time" && $4 == w {print $6}' "$results" | sort -g | tail -n 1)" "$(of demo $what)"
done
