#!/usr/bin/env bash
# Private displays of several prefixes started at the same moment, as when the Windows tests of
# one prefix start beside the end-to-end tests of another, or beside another checkout's tests:
#   wine-displays.sh WINE-RUN SCRATCH-FOLDER [ROUNDS]
# each prefix must get a display of its own whose X server is the one its display file names
# (the server holding the display's lock), and --stop must end that server and nothing else.
set -u
wine_run=$1
scratch=$2
rounds=${3:-4}
prefixes=4
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# the pid in the X server's lock file of DISPLAY (":N")
lock_holder() {
  tr -d ' \n' 2>/dev/null <"/tmp/.X${1#:}-lock"
}

rm -rf "$scratch"
mkdir -p "$scratch"
for round in $(seq 1 "$rounds"); do
  for p in $(seq 1 $prefixes); do
    ORLVANE_WINEPREFIX="$scratch/prefix-$p" "$wine_run" --display >"$scratch/display-$p" 2>&1 &
  done
  wait
  seen=" "
  for p in $(seq 1 $prefixes); do
    display=$(cat "$scratch/display-$p")
    read -r filed pid <"$scratch/prefix-$p.display" 2>/dev/null || { fail "round $round: prefix $p has no display file ($display)"; continue; }
    [ "$display" = "$filed" ] || fail "round $round: prefix $p was given $display, its file says $filed"
    case "$seen" in *" $display "*) fail "round $round: $display was given to two prefixes" ;; esac
    seen="$seen$display "
    kill -0 "$pid" 2>/dev/null || fail "round $round: the X server $pid of prefix $p ($display) is not running"
    [ "$(lock_holder "$display")" = "$pid" ] || fail "round $round: $display of prefix $p is held by $(lock_holder "$display"), not by its X server $pid"
  done
  for p in $(seq 1 $prefixes); do
    read -r display pid <"$scratch/prefix-$p.display" 2>/dev/null || continue
    ORLVANE_WINEPREFIX="$scratch/prefix-$p" "$wine_run" --stop
    ! kill -0 "$pid" 2>/dev/null || fail "round $round: --stop left the X server $pid of prefix $p running"
  done
done
rm -rf "$scratch"
[ $failures = 0 ] || exit 1
echo "wine-displays: $rounds rounds of $prefixes prefixes, each with a display of its own"
