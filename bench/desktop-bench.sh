# Sourced by bench/startup.sh, memory.sh and idle.sh: the real OrlvaneAudioManager.exe beside
# the bare JUCE window (bench/BareWindow.cpp), each started the same way under Wine (wine with the
# variables of build/windows/wine-run.sh) on the virtual display of a prefix of the benchmarks'
# own (build/windows/wineprefix-bench, set up as the end-to-end tests' one: Wine draws the frames,
# the development CA is trusted) and driven through real X input as tests/e2e do.
#
# The scripts run in a network namespace of their own (as root `unshare -n`, otherwise
# `unshare -rn` where user namespaces are allowed): the program talks to its built-in
# https://localhost:8443, and there both "the server is unreachable" and the benchmarks' own
# reference server are theirs alone, whatever other checkouts' tests on this machine have on
# that port. Without a namespace they share the machine's port (and wait for it to be free).
#
# A prefix stays warm between the runs: a resident cmd keeps Wine's wineserver and its
# services running, as a running Windows keeps its own; a start measured is one process start.
set -u

bench_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# bench_isolate "$0" "$@": runs the calling script again inside a network namespace of its own
bench_isolate() {
  [ -n "${ORLVANE_BENCH_ISOLATED:-}" ] && return 0
  export ORLVANE_BENCH_ISOLATED=1
  if [ "$(id -u)" = 0 ] && unshare -n true 2>/dev/null; then
    exec unshare -n bash -c 'ip link set lo up && exec bash "$@"' bash "$@"
  elif unshare -rn true 2>/dev/null; then
    exec unshare -rn bash -c 'ip link set lo up && exec bash "$@"' bash "$@"
  fi
  export ORLVANE_BENCH_ISOLATED=shared
  echo "(no network namespace: port 8443 is the machine's; the server waits for it to be free)"
}

# bench_init NAME: builds what is needed, prepares the prefix and its display, starts the resident
# process; sets BUILD, EXE, BARE, WORK (build/windows/bench-desktop) and the e2e variables
# (DATA_ROOT, DATA_DIR, LOG_FILE...) of tests/e2e/desktop-lib.sh
bench_init() {
  cd "$bench_root"
  cmake --build build/linux --target vendor-server >/dev/null
  cmake --build build/windows --target OrlvaneAudioManager bare_window >/dev/null
  BUILD=$bench_root/build/windows
  EXE=${ORLVANE_BENCH_PROGRAM:-$BUILD/src/app/OrlvaneAudioManager_artefacts/Release/OrlvaneAudioManager.exe}
  BARE=$BUILD/bench/bare_window_artefacts/Release/BareWindow.exe
  WORK=$BUILD/bench-desktop
  mkdir -p "$WORK"
  # shellcheck source=../tests/e2e/desktop-lib.sh
  source "$bench_root/tests/e2e/desktop-lib.sh"
  ORLVANE_WINEPREFIX="$BUILD/wineprefix-bench" "$BUILD/wine-run.sh" --stop >/dev/null 2>&1 || true
  e2e_init "bench-$1" "$BUILD" "$EXE" wineprefix-bench
  trap bench_cleanup EXIT
  export WINEPREFIX=$ORLVANE_WINEPREFIX WINEDEBUG=-all WINEARCH=win64
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  REPORT=$WORK/paint-report.txt
  REPORT_WIN=$(bench_windows_path "$REPORT")
  SERVER_STATE=$WORK/server
  # the resident process: a cmd reading a pipe that this script holds open until it ends
  rm -f "$WORK/resident"
  mkfifo "$WORK/resident"
  wine cmd <"$WORK/resident" >/dev/null 2>&1 &
  exec 7>"$WORK/resident"
  sleep 3
}

bench_cleanup() {
  bench_stop_server
  exec 7>&-
  e2e_cleanup
}

bench_windows_path() {
  printf 'Z:%s' "$1" | tr '/' '\\'
}

# whether a unix process runs in this prefix (by its environment)
bench_in_prefix() {
  tr '\0' '\n' 2>/dev/null <"/proc/$1/environ" | grep -qx "WINEPREFIX=$WINEPREFIX"
}

# the unix process of a Windows program of this prefix (by the file name of its executable)
bench_wine_pid() {
  local name=$1 pid
  for pid in $(pgrep -f "$name"); do
    [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" != "$(command -v bash)" ] || continue
    bench_in_prefix "$pid" || continue
    tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline" | grep -q "^[^ ]*$name" && { echo "$pid"; return 0; }
  done
  return 1
}

# the prefix's wineserver and its other Wine processes (explorer, services...), not the programs
bench_wineserver_pid() {
  local pid
  for pid in $(pgrep -x 'wineserver(64)?'); do
    bench_in_prefix "$pid" && { echo "$pid"; return 0; }
  done
  return 1
}

bench_helper_pids() {
  local pid
  for pid in $(pgrep -f '\.exe'); do
    [ "$pid" != "${1:-}" ] || continue
    bench_in_prefix "$pid" || continue
    tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline" | grep -qi 'OrlvaneAudioManager\.exe\|BareWindow\.exe' && continue
    echo "$pid"
  done
}

# bench_start EXE [ARGS...]: starts a program as the benchmarks do (stdout to a file); sets
# STARTED_NS (the host's clock just before) and PROGRAM_PID (the wine process, once it is there)
bench_start() {
  local exe=$1
  shift
  rm -f "$REPORT"
  STARTED_NS=$(date +%s%N)
  ORLVANE_PAINT_REPORT="$REPORT_WIN" ORLVANE_DATA_ROOT="$DATA_ROOT" wine "$exe" "$@" >/dev/null 2>&1 &
  BENCH_WINE=$!
  PROGRAM_PID=""
  for _ in $(seq 1 300); do
    PROGRAM_PID=$(bench_wine_pid "$(basename "$exe")") && break
    sleep 0.02
  done
  [ -n "$PROGRAM_PID" ] || e2e_fail "$(basename "$exe") did not start"
}

# bench_wait_paint WHAT: waits for the report's line WHAT; sets AGE_MS (from the process's
# creation, as Windows records it) and HOST_MS (from the host's start of wine)
bench_wait_paint() {
  local line
  for _ in $(seq 1 600); do
    line=$(grep "^$1 " "$REPORT" 2>/dev/null | head -n 1)
    [ -n "$line" ] && break
    sleep 0.05
  done
  [ -n "$line" ] || e2e_fail "no '$1' paint was reported within 30 s"
  AGE_MS=$(echo "$line" | awk '{print $2}')
  HOST_MS=$(echo "$line" | awk -v s="$STARTED_NS" '{printf "%.1f", $3 - s / 1e6}')
}

# bench_end: ends the program started last, as a user does (the program through its tray menu,
# the bare window through its close button), and waits for its process
bench_end() {
  if [ "$(tr '\0' ' ' 2>/dev/null <"/proc/$PROGRAM_PID/cmdline")" = "" ]; then
    return 0
  fi
  if tr '\0' ' ' <"/proc/$PROGRAM_PID/cmdline" | grep -q 'OrlvaneAudioManager\.exe'; then
    # (a menu that did not open on a busy machine: the process is ended below)
    (tray_menu_choose 3) >/dev/null 2>&1
  else
    local id
    id=$(xdotool search --name '^Bare JUCE window$' 2>/dev/null | head -n 1)
    if [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q IsViewable; then
      eval "$(xdotool getwindowgeometry --shell "$id" | sed -n 's/^X=/WX=/p; s/^Y=/WY=/p; s/^WIDTH=/WW=/p')"
      xdotool mousemove $((WX + WW - 12)) $((WY + 11)) click 1
    else
      kill "$PROGRAM_PID" 2>/dev/null
    fi
  fi
  for _ in $(seq 1 200); do
    kill -0 "$PROGRAM_PID" 2>/dev/null || break
    sleep 0.05
  done
  kill -KILL "$PROGRAM_PID" 2>/dev/null
  wait "$BENCH_WINE" 2>/dev/null
  sleep 0.5
}

# the reference server with the demo catalogue (and the sample installers once built) on the
# program's port, as run-demo.sh serves it; its data folder (the accounts and sessions) lives as
# long as the signed-in template, so that the template's session stays valid there
bench_start_server() {
  bench_stop_server
  mkdir -p "$SERVER_STATE"
  source "$bench_root/tools/vendor-server/sample-installers.sh"
  sample_installer_args "$bench_root" 2>/dev/null
  if [ "$ORLVANE_BENCH_ISOLATED" = shared ]; then
    wait_until 300 bash -c '! (exec 3<>/dev/tcp/127.0.0.1/8443) 2>/dev/null' || e2e_fail "port 8443 stayed in use"
  fi
  setsid "$bench_root/build/linux/tools/vendor-server/vendor-server" --data "$SERVER_STATE/data" --demo --test-mode \
    "${installer_args[@]}" --port 8443 --ready-file "$SERVER_STATE/port" >"$SERVER_STATE/server.log" 2>&1 </dev/null &
  echo $! >"$SERVER_STATE/pid"
  wait_until 20 test -s "$SERVER_STATE/port" || e2e_fail "the reference server did not start: $(tail -n 3 "$SERVER_STATE/server.log")"
}

bench_stop_server() {
  bash "$bench_root/tools/vendor-server/server-ctl.sh" stop "$SERVER_STATE" >/dev/null 2>&1
}

pictures_dir() {
  echo "$DATA_DIR/Local/Orlvane Audio/Manager/Pictures"
}

# waits until the picture cache folder has stopped growing (3 s without a new file)
bench_wait_pictures() {
  local before=-1 now same=0
  for _ in $(seq 1 120); do
    now=$(find "$(pictures_dir)" -type f 2>/dev/null | wc -l)
    if [ "$now" = "$before" ] && [ "$now" -gt 0 ]; then
      same=$((same + 1))
      [ $same -ge 6 ] && return 0
    else
      same=0
    fi
    before=$now
    sleep 0.5
  done
  e2e_fail "the pictures did not arrive ($now files)"
}

# bench_template: a data root signed in to the reference server's demo account, with its cached
# library.json, session and pictures, made once through the program's own sign-in (real input)
# and kept in WORK/template; bench_use_template copies it into the data root
bench_template() {
  TEMPLATE=$WORK/template
  [ -f "$TEMPLATE/.ready" ] && return 0
  echo "signing in once for a cached library (kept in $TEMPLATE)"
  rm -rf "$TEMPLATE" "$DATA_DIR" "$SERVER_STATE"
  bench_start_server
  bench_start "$EXE"
  wait_until 30 window_mapped || e2e_fail "the window did not appear"
  sleep 2
  click_at 952 411
  sleep 0.5
  xdotool type --delay 40 "demo@example.com"
  xdotool key Return
  local outbox=$SERVER_STATE/data/outbox.log code
  wait_until 20 grep -qs "demo@example.com" "$outbox" || e2e_fail "no code reached the outbox"
  code=$(grep "demo@example.com" "$outbox" | tail -n 1 | grep -o '[0-9]\{6\}' | tail -n 1)
  sleep 1
  xdotool type --delay 60 "$code"
  bench_wait_paint library
  bench_wait_pictures
  bench_end
  bench_stop_server
  [ -f "$DATA_DIR/Roaming/Orlvane Audio/Manager/library.json" ] || e2e_fail "signing in left no library.json"
  cp -a "$DATA_DIR" "$TEMPLATE"
  touch "$TEMPLATE/.ready"
}

bench_use_template() {
  rm -rf "$DATA_DIR"
  cp -a "$TEMPLATE" "$DATA_DIR"
  rm -f "$DATA_DIR/.ready" "$DATA_DIR/Roaming/Orlvane Audio/Manager/Logs/manager.log"
}

# what /proc says of a process and all its threads
proc_rss_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }
proc_field_kib() { awk -v f="$2:" '$1 == f {print $2}' "/proc/$1/status"; }
# user + system CPU time in clock ticks, all threads
proc_cpu_ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'; }
# voluntary and involuntary context switches summed over the process's threads
proc_switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ {v += $2} /^nonvoluntary_ctxt_switches/ {n += $2} END {print v + 0, n + 0}'
}
proc_threads() { ls "/proc/$1/task" | wc -l; }

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2)}'; }
ratio_of() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}'; }
