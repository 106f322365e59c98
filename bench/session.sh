# Sourced by the benchmark scripts that sign in to the reference server (run from the checkout's
# root, with the windows build and its prefix).

# The machine that the program's client claims in this build's prefix, the same for every
# program there: the server takes a session's token only with the machine it was granted to.
bench_machine() {
  build/windows/wine-run.sh build/windows/bench/api_roundtrip_bench.exe --machine | tr -d '\r'
}

# bench_sign_in BASE-ADDRESS STATE-FOLDER EMAIL MACHINE: signs in with the code that the server
# of STATE-FOLDER e-mails, as the sign-in view does, and prints the session's token
bench_sign_in() {
  local base=$1 state=$2 email=$3 machine=$4 code
  local json=(-s --cacert build/certs/dev-ca.pem -H 'Content-Type: application/json')
  curl "${json[@]}" -d "{\"email\":\"$email\",\"lang\":\"en\"}" "$base/code" >/dev/null
  code=$(grep "\"$email\"" "$state/data/outbox.log" | tail -n 1 | sed 's/.*"code":"\([0-9]*\)".*/\1/')
  curl "${json[@]}" \
    -d "{\"machine\":\"$machine\",\"machine_name\":\"bench\",\"os\":\"Windows\",\"email\":\"$email\",\"code\":\"$code\",\"app_version\":\"1.0.0.4\",\"lang\":\"en\"}" \
    "$base/sign-in" | sed 's/.*"session":"\([^"]*\)".*/\1/'
}
