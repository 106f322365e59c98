#!/usr/bin/env bash
# Start-up of the program under Wine, from its process's creation to its first painted library,
# with a cached library (library.json, session, pictures) in its data root and the server
# unreachable, beside the bare JUCE window of the same size from its creation to its first
# paint (bench/BareWindow.cpp). Both report the paint themselves (ORLVANE_PAINT_REPORT) with the
# milliseconds since the creation time Windows records for the process, so Wine's own start of
# a process is in both; the time from the host's start of wine is printed beside it. Runs
# alternate; medians and the ratio (goal <= 1.5). The cached library is made once by signing in
# to the reference server through the program (bench/desktop-bench.sh).
#   bench/startup.sh [RUNS]      (default 7)
source "$(dirname "$0")/desktop-bench.sh"
bench_isolate "$0" "$@"
runs=${1:-7}
bench_init startup
bench_template
# nothing listens on the program's port from here on
bench_stop_server

results=$WORK/startup-results.txt
: >"$results"
for run in $(seq 1 "$runs"); do
  bench_start "$BARE"
  bench_wait_paint window
  echo "bare $AGE_MS $HOST_MS" >>"$results"
  grep '^step-' "$REPORT" | awk '{print "bare-" $1, $2}' >>"$results"
  bare="$AGE_MS ms ($HOST_MS from the host)"
  bench_end

  bench_use_template
  bench_start "$EXE"
  bench_wait_paint library
  echo "program $AGE_MS $HOST_MS" >>"$results"
  # the program's own steps before it (the age at which each ended)
  grep '^step-' "$REPORT" | awk '{print $1, $2}' >>"$results"
  echo "  run $run: bare window $bare, program $AGE_MS ms ($HOST_MS from the host)"
  sleep 1
  bench_end
done

of() { grep "^$1 " "$results" | awk -v c="$2" '{print $c}' | median; }
echo
echo "medians of $runs runs, process creation to first paint (from the host's start of wine in brackets)"
printf '  %-46s %8.1f ms (%.1f)\n' "bare JUCE window, first paint" "$(of bare 2)" "$(of bare 3)"
printf '  %-46s %8.1f ms (%.1f)\n' "program, first painted library (cached, offline)" "$(of program 2)" "$(of program 3)"
# each run's ratio of the two starts side by side, so that a slower phase of the machine falls on both
ratios() { paste <(grep "^program " "$results" | awk '{print $2}') <(grep "^bare " "$results" | awk '{print $2}') | awk '{printf "%.2f\n", $1 / $2}'; }
printf '  program / bare window: %s of the medians (%s from the host); median of the runs'"'"' ratios %s [%s]; goal <= 1.5\n' \
  "$(ratio_of "$(of program 2)" "$(of bare 2)")" "$(ratio_of "$(of program 3)" "$(of bare 3)")" "$(ratios | median)" "$(ratios | sort -g | sed -n '1p;$p' | paste -sd-)"
echo "  where the program's start goes, medians of the age at which each step ended (and its own part):"
previous=0
for step in step-initialise step-single-instance step-log-and-link step-model step-views step-window step-shown; do
  at=$(of "$step" 2)
  [ -n "$at" ] || continue
  printf '    %-28s %8.1f ms (%+.1f)\n' "${step#step-}" "$at" "$(awk -v a="$at" -v b="$previous" 'BEGIN {print a - b}')"
  previous=$at
done
printf '    %-28s %8.1f ms (%+.1f)\n' "first painted library" "$(of program 2)" "$(awk -v a="$(of program 2)" -v b="$previous" 'BEGIN {print a - b}')"
echo "  the bare window's, alike:"
printf '    %-28s %8.1f ms\n' "initialise" "$(of bare-step-initialise 2)"
printf '    %-28s %8.1f ms (%+.1f)\n' "window made and shown" "$(of bare-step-shown 2)" "$(awk -v a="$(of bare-step-shown 2)" -v b="$(of bare-step-initialise 2)" 'BEGIN {print a - b}')"
printf '    %-28s %8.1f ms (%+.1f)\n' "first paint" "$(of bare 2)" "$(awk -v a="$(of bare 2)" -v b="$(of bare-step-shown 2)" 'BEGIN {print a - b}')"
