#!/usr/bin/env bash
# start-server.sh STATE SERVER [server arguments]: starts the e2e tests' reference server on the
# program's built-in port 8443 once that port is free. Another checkout's e2e tests on this machine
# may hold it for a few minutes; ctest's locks do not reach across checkouts.
set -u
here=$(cd "$(dirname "$0")" && pwd)
port_busy() { (exec 3<>/dev/tcp/127.0.0.1/8443) 2>/dev/null; }

# a server this state folder still has (ctest --repeat starts the fixture again before its
# cleanup, a run that was stopped leaves one) holds the port itself: it goes first
bash "$here/../../tools/vendor-server/server-ctl.sh" stop "$1"

for _ in $(seq 1 450); do
  port_busy || exec bash "$here/../../tools/vendor-server/server-ctl.sh" start "$@" --port 8443
  sleep 2
done
echo "start-server: localhost:8443 stayed in use for 15 minutes (a demo server of run-demo.sh?)" >&2
exit 1
