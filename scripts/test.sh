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
for preset in linux linux-asan windows; do
  echo "== $preset: build"
  build_preset "$preset"
  echo "== $preset: test"
  ctest --preset "$preset" || status=1
done

echo "== benchmarks (for reading, not pass/fail)"
build/linux/bench/ed25519_bench --benchmark_min_time=0.2 --benchmark_color=false 2>/dev/null | tail -n 1 || true
bash bench/api-roundtrip.sh 200 2>/dev/null | tail -n 1 || true

echo "== done in $((SECONDS - start)) s, status $status"
exit $status
