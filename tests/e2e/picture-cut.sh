#!/usr/bin/env bash
# A product picture whose connection drops half-way, on the real program:
#   picture-cut.sh BUILD-FOLDER EXE SERVER-STATE
# the server announces Aurora Reverb's whole picture and closes the connection half-way at every
# request: the library shows the card's placeholder and keeps running, and nothing is cached. A
# start with the half left in the cache by an older version (which kept whatever arrived, and
# then crashed at every start decoding it) shows the placeholder again; once the server sends
# the picture whole, the next start shows it and the cache holds the whole file.
source "$(dirname "$0")/desktop-lib.sh"
e2e_init picture-cut "$1" "$2"
SERVER_STATE=$3
email="e2e-pictures-$(date +%s)@example.com"

server_test() {
  curl -sf --cacert "$BUILD/../certs/dev-ca.pem" -H 'Content-Type: application/json' \
    "https://localhost:8443/api/dorva/v1/test/$1" ${2:+-d "$2"}
}

picture=aurora-reverb.png
picture_file="$SERVER_STATE/data/pictures/$picture"
# the cache's name for https://localhost:8443/pictures/aurora-reverb.png (the address's hash)
cache_file="$DATA_DIR/Local/Orlvane Audio/Manager/Pictures/ba35cf1f5925ddb6.img"
[ -f "$picture_file" ] || e2e_fail "the server has no $picture"
picture_requests() {
  server_test state | python3 -c "import json, sys; print(json.load(sys.stdin)['picture_requests'].get('$picture', 0))"
}

# the first card's artwork, in the 1240 x 820 window: the card at (280, 168), its picture's
# upper left quarter. The picture is a blue wash; the placeholder is dark but for the initials
# in its middle. Prints the mean brightness (0-255) of a grid of points there.
artwork_brightness() {
  client_origin
  local points=()
  for y in 200 220 240 260; do
    for x in 330 360 390 420 450; do
      points+=($((CX + x)) $((CY + y)))
    done
  done
  python3 "$e2e_here/screen.py" pixel "${points[@]}" | python3 -c "
import sys
values = [int(l[0:2], 16) * 0.299 + int(l[2:4], 16) * 0.587 + int(l[4:6], 16) * 0.114 for l in sys.stdin.read().split()]
print(int(sum(values) / len(values)))"
}
# (the picture there is ≈ 55; the placeholder's dark gradient and faint glow far less)
shows_picture() { [ "$(artwork_brightness)" -ge 40 ]; }

quit_program() {
  tray_menu_choose 3
  local code
  code=$(app_wait_exit 10)
  [ "$code" = 0 ] || e2e_fail "quitting $1 gave '$code'"
  app_check_end "quitting $1"
}

# starts the program (signing in the first time), waits for the library and for the picture's
# fetch to have reached the server
start_library() {
  local before
  before=$(picture_requests)
  app_start
  wait_until 30 window_mapped || e2e_fail "the window did not appear"
  if [ "${1:-}" = sign-in ]; then
    sleep 2
    sign_in "$email"
  fi
  wait_until 30 library_shown || e2e_fail "the library did not appear"
  fetched() { [ "$(picture_requests)" -gt "$before" ]; }
  wait_until 20 fetched || e2e_fail "the program did not ask for the picture"
  # time to decode and paint, or to crash
  sleep 3
  app_running || e2e_fail "the program ended with '$(cat "$APP_EXIT_FILE" 2>/dev/null)' after fetching the cut picture: $(tail -n 3 "$APP_ERRORS")"
}

server_test override "{\"endpoint\": \"pictures/$picture\", \"answer\": \"half\", \"times\": 0}" >/dev/null ||
  e2e_fail "the server took no override"

e2e_note "the picture cut half-way: the placeholder, nothing cached"
start_library sign-in
e2e_shot "cut-placeholder"
placeholder=$(artwork_brightness)
echo "artwork brightness with the cut picture: $placeholder"
shows_picture && e2e_fail "the card shows a picture although the server sent half of it (brightness $placeholder)"
[ -e "$cache_file" ] && e2e_fail "the cut body was cached ($(stat -c %s "$cache_file") bytes)"
quit_program "with the cut picture"

e2e_note "a half left in the cache by an older version, the server still cutting"
mkdir -p "$(dirname "$cache_file")"
head -c $(($(stat -c %s "$picture_file") / 2)) "$picture_file" >"$cache_file"
start_library
e2e_shot "cached-half-placeholder"
shows_picture && e2e_fail "the card shows a picture from the half in the cache"
[ "$(stat -c %s "$cache_file")" = $(($(stat -c %s "$picture_file") / 2)) ] || e2e_fail "the half in the cache was replaced by something else"
quit_program "with the half in the cache"

e2e_note "the server sends the picture whole again: the next start shows it"
server_test clear-overrides '{}' >/dev/null || e2e_fail "the server's overrides could not be cleared"
start_library
wait_until 10 shows_picture || e2e_fail "the card still shows the placeholder (brightness $(artwork_brightness), $placeholder with the cut picture)"
e2e_shot "whole-picture"
echo "artwork brightness with the whole picture: $(artwork_brightness)"
cmp -s "$cache_file" "$picture_file" || e2e_fail "the cache does not hold the whole picture now ($(stat -c %s "$cache_file" 2>/dev/null) of $(stat -c %s "$picture_file") bytes)"
quit_program "with the whole picture"
echo "picture-cut: the cut picture gave the placeholder twice without a crash, nothing cut was cached, and the whole one replaced the half"
