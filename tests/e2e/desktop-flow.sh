#!/usr/bin/env bash
# A user's way through the real program, only through real X input and what is on the screen:
#   desktop-flow.sh BUILD-FOLDER EXE SERVER-STATE
# signs in with an e-mail address and the code from the server's outbox, waits for the library,
# installs a plug-in from its card until the card says it is installed and its receipt exists,
# opens its panel and uninstalls it, closes the window (start with the system on: the process
# and the tray icon stay) and quits through the tray menu; the exit code and manager.log are
# checked at the end. Positions come from the views' layout numbers in a 1240 x 820 window.
source "$(dirname "$0")/desktop-lib.sh"
e2e_init desktop-flow "$1" "$2"
SERVER_STATE=$3
email="e2e-$(date +%s)@example.com"

app_start
wait_until 30 window_mapped || e2e_fail "the window did not appear"
sleep 2
e2e_shot "sign-in"

e2e_note "sign in as $email"
sign_in "$email"

e2e_note "the library"
wait_until 30 library_shown || e2e_fail "the library did not appear after signing in"
sleep 3
e2e_shot "library"

# The library's grid in the 1240 x 820 window: the sidebar takes 248, the header 168; 982 of
# usable width give two columns of 456 x 439 cards, 6 apart, from x 32 of the page.
card_x() { echo $((248 + 32 + 462 * ($1 % 2))); }
card_y() { echo $((168 + 445 * ($1 / 2))); }
# a card's primary button: 26 in, at the bottom of the content (24 from each edge), 36 high
card_button_click() { click_at $(($(card_x "$1") + 26 + 50)) $(($(card_y "$1") + 379 + 18)); }
# the status line: 26 in, 356 down (artwork 237.6 + 4, then 18 + 26 + 20 + 12 + 30), 20 high
card_status_span() {
  client_origin
  python3 "$e2e_here/screen.py" span $((CX + $(card_x "$1") + 26)) $((CY + $(card_y "$1") + 356)) 404 20 70
}
# the primary button filled in the accent (Install, Update) rather than a grey or quiet one
card_button_is_accent() {
  client_origin
  local n
  n=$(python3 "$e2e_here/screen.py" count f28c38 $((CX + $(card_x "$1") + 26)) $((CY + $(card_y "$1") + 379)) 110 36 24)
  [ "$n" -gt 300 ]
}
# away from the cards, so that no card is drawn hovered
mouse_aside() { click_at 120 400 && sleep 0.3; }

receipt_key() { echo "HKLM\\Software\\Orlvane Audio\\Installed\\$1"; }
receipt_exists() {
  WINEPREFIX=$ORLVANE_WINEPREFIX wine reg query "$(receipt_key "$1")" /v receipt >/dev/null 2>&1
}

aurora=0 # Aurora Reverb, the catalogue's first plug-in
ember=1  # Ember Drive, the second
receipt_exists aurora-reverb && e2e_fail "Aurora Reverb is installed in the prefix before the test"

e2e_note "install Aurora Reverb from its card"
mouse_aside
card_button_is_accent $aurora || e2e_fail "the first card shows no Install button"
read -r _ install_end <<<"$(card_status_span $aurora)" || e2e_fail "the first card has no status line"
card_button_click $aurora
sleep 1
e2e_shot "install-clicked"
# installed: the receipt is there, the button is no accent one any more and the status line
# ("Installed 2.1.0") is shorter than the one beside Install ("Version 2.1.0 · 0.3 MB"); every
# state on the way ("Preparing the download...", "Installing... Confirm...") is longer
card_installed() {
  receipt_exists aurora-reverb || return 1
  ! card_button_is_accent $aurora || return 1
  local end
  read -r _ end <<<"$(card_status_span $aurora)" || return 1
  [ "$end" -lt $((install_end - 15)) ]
}
mouse_aside
wait_until 40 card_installed || e2e_fail "the card did not say that Aurora Reverb is installed (receipt: $(receipt_exists aurora-reverb && echo yes || echo no))"
e2e_shot "installed"
grep -q "Aurora Reverb 2.1.0 is installed." "$LOG_FILE" || e2e_fail "the log has no notice of the install: $(tail -n 3 "$LOG_FILE")"

e2e_note "uninstall it from its panel"
click_at $(($(card_x $aurora) + 220)) $(($(card_y $aurora) + 120))
sleep 1
e2e_shot "panel"
# the panel: 540 wide at the page's right edge (x 700 of the window); an installed, current
# plug-in has the state row at 436 and the installation card from 492, whose last 50 hold the
# Uninstall button (44 in, 34 high) under its four rows (installed, newest, download, VST3: 74
# high in the program's 14 px font), so its middle is at 492 + 74 + 58 + 44 - 50 + 17
panel_x=700
click_at $((panel_x + 44 + 50)) 635
sleep 1
e2e_shot "uninstall-clicked"
card_uninstalled() {
  receipt_exists aurora-reverb && return 1
  card_button_is_accent $aurora || return 1
  local end
  read -r _ end <<<"$(card_status_span $aurora)" || return 1
  [ "$end" -ge $((install_end - 3)) ] && [ "$end" -le $((install_end + 3)) ]
}
receipt_gone() { ! receipt_exists "$1"; }
wait_until 20 receipt_gone aurora-reverb ||
  e2e_fail "the receipt of Aurora Reverb stayed after Uninstall"
xdotool key Escape
sleep 1
mouse_aside
wait_until 20 card_uninstalled || e2e_fail "the card did not come back to Install after the uninstall"
e2e_shot "uninstalled"

e2e_note "close the window: start with the system is on"
[ "$(settings_value launch_at_login)" != false ] || e2e_fail "start with the system is off"
click_close_button
wait_until 10 window_hidden || e2e_fail "the window did not hide"
sleep 1
e2e_shot "closed-to-tray"
app_running || e2e_fail "closing the window ended the program"
tray_present || e2e_fail "the tray icon went with the window"
[ "$(program_processes)" = 1 ] || e2e_fail "$(program_processes) programs run in the prefix"

# quit_and_time WHAT: Quit in the tray menu; the program must end with 0 within 5 s, without a
# crash, an assertion or a leak; prints the time from the click to the end
quit_and_time() {
  tray_menu_choose 3
  local code ended
  code=$(app_wait_exit 5)
  ended=$(date +%s%N)
  if [ "$code" = running ]; then
    # how long it takes after all, for the message
    code=$(app_wait_exit 30)
    e2e_fail "quitting $1 took $((($(date +%s%N) - MENU_CLICKED) / 1000000)) ms, over 5 s (exit code '$code')"
  fi
  [ "$code" = 0 ] || e2e_fail "quitting $1 gave '$code'"
  echo "quit $1: the process ended $(((ended - MENU_CLICKED) / 1000000)) ms after the click"
  app_check_end "quitting $1"
}

e2e_note "quit through the tray menu"
quit_and_time "from the tray"
e2e_shot "quit"
grep -q "Orlvane Audio Manager 1.0.0.4" "$LOG_FILE" || e2e_fail "the log has no banner"

# a later start is signed in with the stored session and shows the library
start_signed_in() {
  app_start "$@"
  wait_until 30 window_mapped || e2e_fail "the window did not appear on a start signed in"
  wait_until 30 library_shown || e2e_fail "a start with the stored session did not show the library"
  sleep 2
}

server_test() {
  curl -sf --cacert "$BUILD/../certs/dev-ca.pem" -H 'Content-Type: application/json' \
    "https://localhost:8443/api/dorva/v1/test/$1" ${2:+-d "$2"}
}
# whether the server still holds an override for the endpoint (each is taken by one request)
override_pending() { server_test state | grep -q "\"$1\""; }
override_taken() { ! override_pending "$1"; }

e2e_note "quit while a download runs"
# Ember Drive's file in pieces of 32 KiB, 3 s apart: its 0.3 MB would take half a minute
ember_file="files/EmberDrive-1.4.2-Setup.exe"
server_test override "{\"endpoint\": \"$ember_file\", \"answer\": \"trickle\", \"ms\": 3000}" >/dev/null ||
  e2e_fail "the server took no override"
start_signed_in
mouse_aside
card_button_click $ember
wait_until 20 override_taken "$ember_file" ||
  e2e_fail "the download of Ember Drive did not start"
sleep 1
e2e_shot "downloading"
card_button_is_accent $ember && e2e_fail "the card of Ember Drive does not show its download"
quit_and_time "during a download"
# (its partial file stays: the next download of the product starts by deleting it)

e2e_note "quit while the server is asked for a download"
# the answer to Ember Drive's "download" request comes after 30 s: the request is in flight
server_test override '{"endpoint": "download", "answer": "slow", "ms": 30000}' >/dev/null || e2e_fail "the server took no override"
start_signed_in
mouse_aside
card_button_click $ember
wait_until 20 override_taken download || e2e_fail "the program did not ask for the download of Ember Drive"
sleep 1
e2e_shot "preparing"
quit_and_time "during a server request"

e2e_note "quit while an installer runs"
# Test Single Setup's installer takes 3 s; the job goes on without the program, which ends
job_product=test-single-setup
job_installer="C:\\Program Files\\Orlvane Audio\\Test Single Setup\\unins000.exe"
installer_running() {
  local pid
  for pid in $(pgrep -f 'setup-[0-9]+\.exe'); do
    tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qx "WINEPREFIX=$ORLVANE_WINEPREFIX" && return 0
  done
  return 1
}
remove_job_product() {
  receipt_exists $job_product || return 0
  "$WINE_RUN" --private-display "$job_installer" /VERYSILENT /SUPPRESSMSGBOXES /NORESTART >/dev/null 2>&1
  wait_until 20 receipt_gone $job_product
}
remove_job_product || e2e_fail "Test Single Setup, left by an earlier run, could not be removed"
start_signed_in "orlvane://product/$job_product"
e2e_shot "link-panel"
# the panel's Install: the action row at 436, 34 in, at least 150 x 44
click_at $((panel_x + 34 + 60)) 458
wait_until 40 installer_running || e2e_fail "the installer of Test Single Setup did not start"
e2e_shot "installing"
quit_and_time "during a job"
runner_ended() { [ "$(program_processes)" = 0 ]; }
wait_until 30 runner_ended || e2e_fail "the runner did not end: $(ps -eo pid,args | grep -Ei 'orlvane|setup-' | grep -v grep)"
receipt_exists $job_product || e2e_fail "the job did not finish after the program ended"
remove_job_product || e2e_fail "Test Single Setup could not be removed after the test"
echo "desktop-flow: signed in, installed and uninstalled Aurora Reverb, closed to the tray and quit with 0, also during a download and a job"
