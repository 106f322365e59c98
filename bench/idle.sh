#!/usr/bin/env bash
# Idle cost under Wine while hidden: the program signed in to the reference server and closed to
# its tray, beside the bare JUCE window (bench/BareWindow.cpp) hidden the same way, each alone in
# the prefix for the same time. Counts the wake-ups (voluntary and involuntary context switches
# summed over all threads of the program's process, from /proc/PID/task/*/status) and the CPU
# time (user + system, /proc/PID/stat), and the same of the prefix's wineserver and its helper
# processes less what they do over the same time with neither program running (their share).
#   bench/idle.sh [SECONDS]      (default 600)
source "$(dirname "$0")/desktop-bench.sh"
bench_isolate "$0" "$@"
seconds=${1:-600}
bench_init idle
bench_template
bench_start_server
ticks=$(getconf CLK_TCK)

# snapshot PID...: "switches cpu-ticks" summed over the processes
snapshot() {
  local s=0 c=0 pid v n
  for pid in "$@"; do
    [ -n "$pid" ] && [ -d "/proc/$pid" ] || continue
    read -r v n < <(proc_switches "$pid")
    s=$((s + v + n))
    c=$((c + $(proc_cpu_ticks "$pid" 2>/dev/null || echo 0)))
  done
  echo "$s $c"
}
# the busiest threads of a process over a short look: "wake-ups/s (CPU ms/s, name)" of each thread
# above 0.2 wake-ups a second, busiest first
busiest() {
  local pid=$1 t
  snap() {
    for t in /proc/"$pid"/task/*; do
      echo "$(basename "$t") $(awk '/ctxt_switches/ {s += $2} END {print s}' "$t/status" 2>/dev/null) $(sed 's/.*) //' "$t/stat" 2>/dev/null | awk '{print $12 + $13}') $(tr -c 'A-Za-z0-9_.\n-' _ <"$t/comm" 2>/dev/null)"
    done | sort
  }
  snap >"$WORK/threads-1"
  sleep 5
  snap >"$WORK/threads-2"
  join "$WORK/threads-1" "$WORK/threads-2" |
    awk -v h="$ticks" '{d = ($5 - $2) / 5; if (d >= 0.2) printf "%.1f %.1f %s\n", d, ($6 - $3) * 1000 / h / 5, $4}' |
    sort -g -r | awk '{printf "%s/s (%s ms/s, %s)  ", $1, $2, $3}'
}
# measure WHO PID: the program's process and the prefix's others over the interval
measure() {
  local who=$1 pid=$2 server helpers
  server=$(bench_wineserver_pid)
  helpers=$(bench_helper_pids "$pid" | tr '\n' ' ')
  read -r p0 pc0 < <(snapshot "$pid")
  # shellcheck disable=SC2086
  read -r w0 wc0 < <(snapshot "$server" $helpers)
  sleep "$seconds"
  read -r p1 pc1 < <(snapshot "$pid")
  # shellcheck disable=SC2086
  read -r w1 wc1 < <(snapshot "$server" $helpers)
  echo "$who $((p1 - p0)) $((pc1 - pc0)) $((w1 - w0)) $((wc1 - wc0))" >>"$results"
  [ -z "$pid" ] || echo "  ($who at the end, busiest threads: $(busiest "$pid"))"
  echo "  $who: $((p1 - p0)) wake-ups, $(awk -v t=$((pc1 - pc0)) -v h="$ticks" 'BEGIN {printf "%.2f", t / h}') s CPU; wineserver and helpers $((w1 - w0)), $(awk -v t=$((wc1 - wc0)) -v h="$ticks" 'BEGIN {printf "%.2f", t / h}') s"
}

results=$WORK/idle-results.txt
: >"$results"
echo "each for $seconds s"
measure nothing ""

bench_start "$BARE" --tray
bench_wait_paint window
sleep 5
id=$(xdotool search --name '^Bare JUCE window$' | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$id" | sed -n 's/^X=/WX=/p; s/^Y=/WY=/p; s/^WIDTH=/WW=/p')"
xdotool mousemove $((WX + WW - 12)) $((WY + 11)) click 1
wait_until 10 bash -c '! xwininfo -id '"$id"' 2>/dev/null | grep -q IsViewable' || e2e_fail "the bare window did not hide"
sleep 5
echo "  (bare window hidden, busiest threads: $(busiest "$PROGRAM_PID"))"
measure bare "$PROGRAM_PID"
bench_end

bench_use_template
bench_start "$EXE"
bench_wait_paint library
sleep 5
click_close_button
wait_until 10 window_hidden || e2e_fail "the program did not hide to its tray"
sleep 5
echo "  (program in the tray, busiest threads: $(busiest "$PROGRAM_PID"))"
measure program "$PROGRAM_PID"
app_running_now=$(kill -0 "$PROGRAM_PID" 2>/dev/null && echo yes)
[ "$app_running_now" = yes ] || e2e_fail "the program ended while hidden"
bench_end

field() { grep "^$1 " "$results" | awk -v c="$2" '{print $c}'; }
share() { echo $(($(field "$1" "$2") - $(field nothing "$2"))); }
per_s() { awk -v n="$1" -v s="$seconds" 'BEGIN {printf "%.1f", n / s}'; }
cpu() { awk -v t="$1" -v h="$ticks" 'BEGIN {printf "%.2f", t / h}'; }
echo
echo "hidden for $seconds s: wake-ups (per second) and CPU seconds; Wine's share = wineserver and helpers less their own idle"
for who in bare program; do
  printf '  %-30s %8s (%s/s)  CPU %6s s   Wine share %6s (%s/s)  CPU %6s s\n' "$([ $who = bare ] && echo "bare JUCE window, hidden" || echo "program, in the tray")" \
    "$(field $who 2)" "$(per_s "$(field $who 2)")" "$(cpu "$(field $who 3)")" "$(share $who 4)" "$(per_s "$(share $who 4)")" "$(cpu "$(share $who 5)")"
done
printf '  program / bare window: wake-ups %s, CPU %s\n' "$(ratio_of "$(field program 2)" "$(field bare 2)")" "$(ratio_of "$(field program 3)" "$(field bare 3)")"
