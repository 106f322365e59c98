#!/usr/bin/env bash
# Installs what is missing, builds every preset and runs every test (Windows tests under Wine).
source "$(dirname "$0")/common.sh"

setup_machine

# --windows-bundle [--run]: only the Windows test bundle (build/windows-bundle/orlvane-windows-tests.zip),
# with --run also run through its runner in a fresh Wine prefix (about 10 minutes)
if [ "${1:-}" = "--windows-bundle" ]; then
  bundle=build/windows-bundle/orlvane-windows-tests.zip
  build_preset windows
  python3 scripts/windows-bundle.py . build/windows "$bundle"
  if [ "${2:-}" = "--run" ]; then
    bash tests/bundle/run-under-wine.sh "$bundle" build/windows-bundle/check build/windows/wine-run.sh
    exit $?
  fi
  exit 0
fi

start=$SECONDS
status=0
skips=""
for preset in linux linux-asan windows; do
  echo "== $preset: build"
  build_preset "$preset"
  echo "== $preset: test"
  # every test program writes its results (XML) into one folder: ctest counts a program whose
  # tests skipped as passed, the list below does not
  results=$root/build/$preset/test-results
  rm -rf "$results"
  mkdir -p "$results"
  output=$results/
  [ "$preset" != windows ] || output=Z:$results/ # the Windows programs run under Wine
  GTEST_OUTPUT=xml:$output ctest --preset "$preset" || status=1
  skips+="$(python3 tests/skipped-tests.py "$preset" "$results" 2>&1)"$'\n' || status=1
done

echo "== skipped tests (tests/allowed-skips.txt holds those allowed, with why)"
printf '%s' "$skips"

echo "== benchmarks (for reading, not pass/fail)"
build/linux/bench/ed25519_bench --benchmark_min_time=0.2 --benchmark_color=false 2>/dev/null | tail -n 1 || true
bash bench/api-roundtrip.sh 200 2>/dev/null | tail -n 1 || true

echo "== done in $((SECONDS - start)) s, status $status"
exit $status
