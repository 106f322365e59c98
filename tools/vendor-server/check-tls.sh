#!/usr/bin/env bash
# Checks the reference server's TLS and HTTP headers with testssl (Debian's testssl.sh): starts
# the server with the demo data on a free loopback port (not 8443, so it runs beside anything),
# runs testssl against its home page with the development CA trusted, and lists every finding
# rated LOW or above (those only a development certificate for localhost has are listed apart). It takes a minute or two, so ctest does not run it: vendor_server_tests
# checks the cipher list with handshakes of its own in a second.
#   tools/vendor-server/check-tls.sh [SERVER-PROGRAM]   (default: the linux preset's build)
# The whole report goes to build/tls-check/testssl.log (and .json). Exit code 0 when no finding is
# rated MEDIUM or above, 1 when one is, 2 when the check could not run.
set -uo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
server=${1:-$root/build/linux/tools/vendor-server/vendor-server}
out=$root/build/tls-check
ca=$root/build/certs/dev-ca.pem

command -v testssl >/dev/null 2>&1 || { echo "check-tls: testssl is missing: bash scripts/setup.sh installs it (Debian's testssl.sh)" >&2; exit 2; }
[ -x "$server" ] || { echo "check-tls: $server is missing: cmake --preset linux && cmake --build build/linux --target vendor-server" >&2; exit 2; }
[ -f "$ca" ] || { echo "check-tls: $ca is missing: configure a preset first" >&2; exit 2; }

work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

"$server" --data "$work/data" --demo --port 0 --listen 127.0.0.1 --ready-file "$work/port" --quiet >"$work/server.log" 2>&1 &
pid=$!
for _ in $(seq 1 600); do
  [ -s "$work/port" ] && break
  kill -0 "$pid" 2>/dev/null || { echo "check-tls: the server ended:" >&2; cat "$work/server.log" >&2; pid=; exit 2; }
  sleep 0.1
done
[ -s "$work/port" ] || { echo "check-tls: the server did not start" >&2; exit 2; }
port=$(tr -d '\n' <"$work/port")

mkdir -p "$out"
rm -f "$out/testssl.log" "$out/testssl.json"
echo "check-tls: testssl $(testssl --version 2>/dev/null | sed -n 's/.*testssl *\([0-9][0-9.a-z-]*\).*/\1/p' | head -n 1) against https://localhost:$port/ (takes a minute or two)"
testssl --quiet --color 0 --warnings off --ip 127.0.0.1 --add-ca "$ca" \
  --logfile "$out/testssl.log" --jsonfile "$out/testssl.json" \
  "https://localhost:$port/" >/dev/null 2>&1
status=$?
if [ ! -s "$out/testssl.json" ]; then
  echo "check-tls: testssl gave no report (exit code $status); see $out/testssl.log" >&2
  exit 2
fi

python3 - "$out/testssl.json" <<'EOF'
import json
import sys

order = ["OK", "INFO", "LOW", "MEDIUM", "HIGH", "CRITICAL"]
# what a development certificate for localhost cannot have, whatever the server does
certificate_only = {
    "cert_revocation": "the development CA publishes no CRL or OCSP responder",
    "DNS_CAArecord": "localhost has no DNS zone to hold a CAA record",
}
findings = [f for f in json.load(open(sys.argv[1])) if f.get("severity") in order]
counts = {s: sum(1 for f in findings if f["severity"] == s) for s in order}
print("check-tls: " + ", ".join("%d %s" % (counts[s], s) for s in order))

# what the server offers, as testssl saw it
for key in ("SSLv2", "SSLv3", "TLS1", "TLS1_1", "TLS1_2", "TLS1_3", "cipherlist_AVERAGE", "cipherlist_3DES_IDEA",
            "PFS", "PFS_ciphers", "PFS_ECDHE_curves", "cipher_order", "cipher_negotiated", "TLS_session_ticket",
            "HSTS_time", "X-Frame-Options", "X-Content-Type-Options", "Content-Security-Policy", "Referrer-Policy",
            "CRIME_TLS", "BREACH", "LUCKY13", "ROBOT", "secure_client_renego"):
    for f in findings:
        if f["id"] == key:
            print("  %-24s %-8s %s" % (key, f["severity"], f["finding"]))

worst = 0
for f in findings:
    rank = order.index(f["severity"])
    if rank < order.index("LOW"):
        continue
    if f["id"] in certificate_only:
        print("  expected: %-22s %-8s %s (%s)" % (f["id"], f["severity"], f["finding"], certificate_only[f["id"]]))
        continue
    print("  FINDING: %-23s %-8s %s" % (f["id"], f["severity"], f["finding"]))
    worst = max(worst, rank)
sys.exit(1 if worst >= order.index("MEDIUM") else 0)
EOF
result=$?
echo "check-tls: the whole report is $out/testssl.log"
exit $result
