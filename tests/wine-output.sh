#!/usr/bin/env bash
# A program run through wine-run.sh as the first of its prefix, with a window, its standard
# output and error read by a pipe, while a later program keeps the prefix running:
#   wine-output.sh WINE-RUN SCRATCH-PREFIX
# the pipe must close when the first program ends, not when the wineserver does (ctest reads a
# test's output to its end: such a test ran into its time-out while the others ran on). The
# scratch prefix is made on the first run and kept.
set -u
wine_run=$1
export ORLVANE_WINEPREFIX=$2

"$wine_run" --prepare || exit 1
"$wine_run" --stop

now() { date +%s%N; }

start=$(now)
# the first program of the prefix, and the first one with a window
("$wine_run" rundll32.exe user32.dll,GetDesktopWindow 2>&1 | cat >/dev/null
  echo $(($(now) - start)) >"$ORLVANE_WINEPREFIX.closed") &
reader=$!
sleep 1
# a later program, on /dev/null, that runs well past the first one's end
"$wine_run" cmd /c "ping -n 16 127.0.0.1 >nul" </dev/null >/dev/null 2>&1
kept=$(($(now) - start))
wait "$reader"
closed=$(cat "$ORLVANE_WINEPREFIX.closed")
"$wine_run" --stop

echo "the first program's output closed after $((closed / 1000000)) ms, the later program ended after $((kept / 1000000)) ms"
if [ "$closed" -ge "$kept" ]; then
  echo "FAIL: the first program's output stayed open while the prefix ran on" >&2
  exit 1
fi
