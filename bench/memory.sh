#!/usr/bin/env bash
# Memory of the program under Wine, idle in its library with the demo catalogue and its pictures
# (signed in against the reference server), beside the bare JUCE window of the same size
# (bench/BareWindow.cpp) idle after its first paint. The figure is VmRSS of the program's own
# process on the host: Wine's GetProcessMemoryInfo working set is that same number (ntdll fills
# it from /proc/self/status), so it needs no reporting inside the program; its anonymous
# (private) and file-backed (DLLs, fonts, shared with other processes) parts are printed beside.
# Wine's helper processes (wineserver, explorer, services) serve both and are left out. Runs
# alternate; medians and the ratio (goal <= 1.3).
#   bench/memory.sh [RUNS] [SETTLE-SECONDS]      (default 3 and 15)
source "$(dirname "$0")/desktop-bench.sh"
bench_isolate "$0" "$@"
runs=${1:-3}
settle=${2:-15}
bench_init memory
bench_template
bench_start_server

results=$WORK/memory-results.txt
: >"$results"
sample() {
  echo "$1 $(proc_rss_kib "$PROGRAM_PID") $(proc_field_kib "$PROGRAM_PID" RssAnon) $(proc_field_kib "$PROGRAM_PID" RssFile) $(proc_threads "$PROGRAM_PID")" >>"$results"
}
for run in $(seq 1 "$runs"); do
  bench_start "$BARE"
  bench_wait_paint window
  sleep "$settle"
  sample bare
  bench_end

  bench_use_template
  bench_start "$EXE"
  bench_wait_paint library
  sleep "$settle"
  grep -q ' /api/dorva/v1/catalog' "$SERVER_STATE/server.log" || e2e_fail "the program did not refresh from the server"
  sample program
  e2e_shot "library-idle" >/dev/null
  bench_end
  echo "  run $run: $(tail -n 2 "$results" | awk '{printf "%s %.1f MiB   ", $1, $2 / 1024}')"
done

of() { grep "^$1 " "$results" | awk -v c="$2" '{print $c / 1024}' | median; }
echo
echo "medians of $runs runs, $settle s after the first paint (MiB; anonymous + file-backed; threads)"
for who in bare program; do
  printf '  %-40s VmRSS %7.1f  (%.1f + %.1f; %s threads)\n' "$([ $who = bare ] && echo "bare JUCE window" || echo "program, library with pictures")" \
    "$(of $who 2)" "$(of $who 3)" "$(of $who 4)" "$(grep "^$who " "$results" | awk '{print $5}' | median)"
done
printf '  program / bare window: %s (anonymous alone %s); goal <= 1.3\n' "$(ratio_of "$(of program 2)" "$(of bare 2)")" "$(ratio_of "$(of program 3)" "$(of bare 3)")"
