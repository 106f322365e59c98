#!/usr/bin/env bash
# Starts or stops a reference vendor server in the background, for tests that are separate
# programs (the Windows tests under Wine): a fresh data folder with the demo catalogue, the test
# mode, a free loopback port.
#   server-ctl.sh start STATE-FOLDER SERVER-PROGRAM [more server arguments]
#   server-ctl.sh stop STATE-FOLDER
#   server-ctl.sh kill STATE-FOLDER     ends the server at once (SIGKILL), as a crash would
#   server-ctl.sh resume STATE-FOLDER   starts it again as it was started, on the same port and
#                                       with the data it left
# STATE-FOLDER gets data/ (outbox.log holds the codes), port (written once it listens), pid,
# command (how it was started) and server.log. Once the windows preset has built the sample installers, the server serves them,
# test products included, instead of the placeholder files (see sample-installers.sh).
set -u

root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tools/vendor-server/sample-installers.sh"

usage() {
  echo "usage: $0 start STATE-FOLDER SERVER-PROGRAM [server arguments] | stop|kill|resume STATE-FOLDER" >&2
  exit 2
}

# starts the server in the background and waits until it listens; the port file is its own
launch() {
  local state=$1
  shift
  rm -f "$state/port"
  # its own session, and no inherited output, so that the caller does not wait for it
  setsid "$@" --ready-file "$state/port" >>"$state/server.log" 2>&1 </dev/null &
  echo $! >"$state/pid"
  for _ in $(seq 1 600); do
    if [ -s "$state/port" ]; then
      echo "server-ctl: listening on port $(cat "$state/port"); log $state/server.log"
      return 0
    fi
    if ! kill -0 "$(cat "$state/pid")" 2>/dev/null; then
      echo "server-ctl: the server ended:" >&2
      cat "$state/server.log" >&2
      rm -f "$state/pid"
      return 1
    fi
    sleep 0.1
  done
  echo "server-ctl: the server did not start within 60 s" >&2
  stop_server "$state"
  return 1
}

stop_server() {
  local state=$1
  [ -f "$state/pid" ] || return 0
  local pid
  pid=$(cat "$state/pid")
  kill -TERM "$pid" 2>/dev/null
  for _ in $(seq 1 100); do
    if ! kill -0 "$pid" 2>/dev/null; then
      rm -f "$state/pid"
      return 0
    fi
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null
  rm -f "$state/pid"
}

[ $# -ge 2 ] || usage
command=$1
state=$2

case "$command" in
  start)
    [ $# -ge 3 ] || usage
    server=$3
    shift 3
    if [ ! -x "$server" ]; then
      echo "server-ctl: $server is missing; build the linux preset first:" >&2
      echo "  cmake --preset linux && cmake --build build/linux --target vendor-server" >&2
      exit 1
    fi
    stop_server "$state"   # a leftover of an interrupted run
    rm -rf "$state"
    mkdir -p "$state"
    installer_args=()
    case " $* " in
      *" --installers "*) ;;
      *) sample_installer_args "$root" --test-products ;;
    esac
    # a free port unless the caller names one: the caller's arguments come after, and the last
    # --port counts (resume adds the port this start got)
    server_command=("$server" --data "$state/data" --demo --test-mode --port 0 "${installer_args[@]}" "$@")
    printf '%q ' "${server_command[@]}" >"$state/command"
    : >"$state/server.log"
    launch "$state" "${server_command[@]}"
    exit $?
    ;;
  kill)
    if [ -f "$state/pid" ]; then
      pid=$(cat "$state/pid")
      kill -KILL "$pid" 2>/dev/null
      while kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
      rm -f "$state/pid"
    fi
    ;;
  resume)
    [ -f "$state/command" ] && [ -s "$state/port" ] || { echo "server-ctl: no server was started in $state" >&2; exit 1; }
    port=$(cat "$state/port")
    stop_server "$state"
    eval "server_command=($(cat "$state/command"))"
    launch "$state" "${server_command[@]}" --port "$port"
    exit $?
    ;;
  stop)
    stop_server "$state"
    ;;
  *)
    usage
    ;;
esac
