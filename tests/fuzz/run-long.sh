#!/usr/bin/env bash
# Runs every fuzzer of the linux-asan build far longer than ctest's 20-second runs, each on a
# corpus folder of its own that is kept between runs (it is never committed: the default lies in
# the build folder), and prints per fuzzer the executions, the corpus size and what it found.
#
#   tests/fuzz/run-long.sh [--runs N | --seconds S] [--parallel P] [--workers W] [--corpus DIR]
#                          [--build DIR] [FUZZER...]
#
# The fuzzers are those of the linux-asan preset, built (with at most P compile jobs) into
# build/linux-asan-long with JUCE's assertions compiled out (in a debug build each one only
# prints, but first reads /proc/self/status to see whether a debugger is attached, and that took
# two thirds of the time on the inputs JUCE's JSON parser asserts on) and optimised at -O1 with
# the same sanitizers, as libFuzzer advises: at -O0 the JSON fuzzers ran about 1,200 inputs a
# second, too few for ten million in an afternoon. --build DIR takes the
# fuzzers of another build as they are (build/linux-asan: those that ctest runs).
#
#   --runs N       executions per fuzzer, over all its workers (default 10000000)
#   --seconds S    or a time per worker instead
#   --parallel P   processes at a time, over all fuzzers (default 2, at most 16)
#   --workers W    processes per fuzzer, sharing its corpus, each with N/W runs (default 1)
#   --corpus DIR   kept corpora, DIR/NAME, with findings in DIR/NAME-artifacts and the output
#                  of the last run in DIR/NAME.K.log, K the worker (default
#                  build/linux-asan/fuzz-corpus)
#   --summary      run nothing: table the logs the last runs left in the corpus folder (runs of
#                  single fuzzers started one after another, for instance)
#   FUZZER...      only these (default: every fuzzer ctest knows in the build)
#
# Exits 1 when a fuzzer found a crash, a leak, a time-out or an out-of-memory input in this run;
# the input is in its artifacts folder: run the fuzzer on that file alone to reproduce it.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=
runs=10000000
seconds=0
parallel=2
workers=1
corpus=$root/build/linux-asan/fuzz-corpus
only=()
summary=0

usage() {
  sed -n '2,26p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=${2:?}; seconds=0; shift 2 ;;
    --seconds) seconds=${2:?}; runs=0; shift 2 ;;
    --parallel) parallel=${2:?}; shift 2 ;;
    --workers) workers=${2:?}; shift 2 ;;
    --corpus) corpus=${2:?}; shift 2 ;;
    --build) build_dir=${2:?}; shift 2 ;;
    --summary) summary=1; shift ;;
    -h|--help) usage ;;
    -*) usage ;;
    *) only+=("$1"); shift ;;
  esac
done

case "$runs$seconds$parallel$workers" in *[!0-9]*) usage ;; esac
[ "$parallel" -ge 1 ] && [ "$parallel" -le 16 ] || { echo "--parallel must be 1 to 16" >&2; exit 2; }
[ "$workers" -ge 1 ] && [ "$workers" -le 16 ] || { echo "--workers must be 1 to 16" >&2; exit 2; }

if [ -z "$build_dir" ]; then
  build_dir=$root/build/linux-asan-long
  if [ "$summary" = 0 ]; then
    cmake --preset linux-asan -S "$root" -B "$build_dir" -DORLVANE_JUCE_ASSERTIONS=OFF \
      -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DCMAKE_C_FLAGS_DEBUG="-g -O1" >/dev/null
    fuzzers=$(ctest --test-dir "$build_dir" -N | sed -n 's/^ *Test *#[0-9]*: \(.*_fuzz\)$/\1/p')
    # shellcheck disable=SC2086
    cmake --build "$build_dir" --parallel "$parallel" --target ${only[*]:-$fuzzers} >/dev/null
  fi
fi
build=$build_dir/tests/fuzz

if [ ${#only[@]} -eq 0 ]; then
  for exe in "$build"/*_fuzz; do
    [ -x "$exe" ] && only+=("$(basename "$exe")")
  done
fi
if [ ${#only[@]} -eq 0 ]; then
  echo "no fuzzers in $build" >&2
  exit 1
fi

limit=(-runs=$(((runs + workers - 1) / workers)))
[ "$seconds" -gt 0 ] && limit=(-max_total_time="$seconds")

run_one() {
  local name=$1 worker=$2 log=$corpus/$1.$2.log seeds=()
  # a fuzzer's seeds, written when it is built, join its kept corpus (read, never written)
  [ -d "$build/$name-seeds" ] && seeds=("$build/$name-seeds")
  # the exit code is read from the log: a finding must not stop the others. JUCE's debug build
  # names every assertion it meets in the JSON parser, on inputs it then rejects: those lines
  # would fill gigabytes over ten million runs, so they are left out
  set +e
  "$build/$name" "${limit[@]}" -rss_limit_mb=2048 -timeout=25 -print_final_stats=1 \
    -artifact_prefix="$corpus/$name-artifacts/" "$corpus/$name" "${seeds[@]}" 2>&1 \
    | grep --line-buffered -v '^JUCE Assertion failure in ' >"$log"
  echo "exit code ${PIPESTATUS[0]}" >>"$log"
}

mkdir -p "$corpus"
stamp=$corpus/.last-run
start=$(date +%s)
if [ "$summary" = 0 ]; then
  touch "$stamp"
  echo "fuzzing ${#only[@]} programs, $([ "$seconds" -gt 0 ] && echo "$seconds s per worker" || echo "$runs runs each"), $workers worker(s) each, $parallel process(es) at a time; corpora in $corpus"
  for name in "${only[@]}"; do
    [ -x "$build/$name" ] || { echo "no fuzzer $build/$name" >&2; exit 2; }
    mkdir -p "$corpus/$name" "$corpus/$name-artifacts"
    rm -f "$corpus/$name".*.log
    for worker in $(seq 1 "$workers"); do
      while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
      echo "  started $name ($worker of $workers) at $(date +%T)"
      run_one "$name" "$worker" &
    done
  done
  wait || true
fi

found=0
printf '\n%-24s %14s %9s %10s %8s  %s\n' fuzzer executions seconds "exec/s" corpus findings
for name in "${only[@]}"; do
  executions=0 took=0 codes=""
  for log in "$corpus/$name".*.log; do
    e=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    t=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -n 1)
    executions=$((executions + ${e:-0}))
    [ "${t:-0}" -gt "$took" ] && took=$t
    codes="$codes $(sed -n 's/^exit code //p' "$log" | tail -n 1)"
  done
  files=$(find "$corpus/$name" -type f | wc -l)
  findings=$(find "$corpus/$name-artifacts" -type f -newer "$stamp" | wc -l)
  rate=$([ "$took" -gt 0 ] && echo $((executions / took)) || echo -)
  what=none
  if [ -n "$(tr -d ' 0' <<<"$codes")" ] || [ "$findings" -gt 0 ]; then
    found=1
    what="exit codes$codes; $findings in $corpus/$name-artifacts; see $corpus/$name.*.log"
  fi
  printf '%-24s %14s %9s %10s %8s  %s\n' "$name" "$executions" "$took" "$rate" "$files" "$what"
done
echo "total $(($(date +%s) - start)) s"
exit $found
