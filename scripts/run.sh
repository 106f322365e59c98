#!/usr/bin/env bash
# Installs what is missing, builds, starts the reference vendor server with the demo catalogue
# and the sample installers (https://localhost:8443), then the Windows program under Wine, which
# opens its window. Arguments go to the program (e.g. --background, orlvane://product/CODE).
# The server is ended when the last program of the prefix ends (unless it was running before): a
# self-update quits the program, and its installer starts the new version.
#
# Without a DISPLAY the program runs on a virtual display of its own Wine prefix
# (build/windows/wineprefix-run, where Wine draws the window frames itself, as there is no window
# manager), which a VNC server (x11vnc) shares on localhost: connect a VNC viewer to the port it
# prints (through `ssh -L PORT:localhost:PORT` from another machine).
source "$(dirname "$0")/common.sh"

setup_machine
build_preset linux vendor-server
build_preset windows OrlvaneAudioManager sample_installers

build=$root/build/windows
exe=$build/src/app/OrlvaneAudioManager_artefacts/Release/OrlvaneAudioManager.exe
demo=$root/build/vendor-demo

server_was_running=false
if [ -f "$demo.pid" ] && kill -0 "$(cat "$demo.pid")" 2>/dev/null; then
  server_was_running=true
fi
bash tools/vendor-server/run-demo.sh --background

virtual=false
if [ -z "${DISPLAY:-}" ]; then
  virtual=true
  export ORLVANE_WINEPREFIX=$build/wineprefix-run
  "$build/wine-run.sh" --prepare
  if [ ! -f "$ORLVANE_WINEPREFIX/.orlvane-frames" ]; then
    for value in Managed Decorated; do
      WINEPREFIX=$ORLVANE_WINEPREFIX wine reg add 'HKCU\Software\Wine\X11 Driver' /v $value /t REG_SZ /d N /f >/dev/null 2>&1
    done
    WINEPREFIX=$ORLVANE_WINEPREFIX wineserver -w
    touch "$ORLVANE_WINEPREFIX/.orlvane-frames"
  fi
fi
bash tools/wine-https/trust-dev-ca.sh "$build" >/dev/null

echo
echo "Demo accounts: demo@example.com, staff@example.com (any other address becomes a new account)."
echo "The sign-in code appears in $demo/outbox.log (and in $demo.log)."

finish() {
  if [ "$server_was_running" = false ]; then
    bash tools/vendor-server/run-demo.sh --stop
    echo "The vendor server has been stopped."
  fi
  if [ -n "${vnc_pid:-}" ]; then
    kill "$vnc_pid" 2>/dev/null
  fi
  if [ "$virtual" = true ]; then
    "$build/wine-run.sh" --stop
  fi
}
trap finish EXIT

prefix=${ORLVANE_WINEPREFIX:-$build/wineprefix}

# any process of the program in this prefix (the desktop program, its runner) or the installer the
# runner started from its stage folder (setup-N.exe), which starts the updated program
prefix_program_runs() {
  local pid
  for pid in $(pgrep -f 'OrlvaneAudioManager\.exe|setup-[0-9]+\.exe'); do
    # Wine's own processes only (not the scripts that start them), whose program is one of those
    # (its path may hold spaces: "C:\Program Files\...")
    case "$(readlink "/proc/$pid/exe" 2>/dev/null)" in *wine*) ;; *) continue ;; esac
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$prefix" || continue
    tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -Eiq '[\\/](OrlvaneAudioManager|setup-[0-9]+)\.exe( |$)' && return 0
  done
  return 1
}

# waits until no program runs in the prefix for 5 s in a row (the hand-over of an update passes
# from the program to its runner to the installer to the new program)
wait_for_last_program() {
  local quiet=0
  while [ "$quiet" -lt 10 ]; do
    if prefix_program_runs; then quiet=0; else quiet=$((quiet + 1)); fi
    sleep 0.5
  done
}

"$build/wine-run.sh" "$exe" "$@" &
program=$!

if [ "$virtual" = true ]; then
  # the prefix's display is there once the program has started on it
  for _ in $(seq 1 100); do
    [ -s "$ORLVANE_WINEPREFIX.display" ] && break
    sleep 0.1
  done
  read -r display _ <"$ORLVANE_WINEPREFIX.display"
  port=$(x11vnc -display "$display" -localhost -forever -shared -nopw -autoport 5900 -bg -o "$root/build/run-vnc.log" 2>/dev/null |
    sed -n 's/^PORT=//p')
  vnc_pid=$(pgrep -n -f "x11vnc -display $display" || true)
  if [ -n "$port" ]; then
    echo "No display here: the program runs on the virtual display $display. To see and use it, connect a"
    echo "VNC viewer to localhost:$port (from another machine: ssh -L $port:localhost:$port this-machine)."
  else
    echo "No display here, and x11vnc could not share the virtual display $display (see build/run-vnc.log)."
  fi
fi

echo "Quit the program through its tray icon's menu (\"Quit Orlvane Audio Manager\"), or close its"
echo "window while \"Start with the system\" is off; the server ends with the last program of the prefix"
echo "(its own update from the sidebar's \"Update\" starts the new version, and the server keeps running)."
wait "$program" || true
wait_for_last_program
