#!/usr/bin/env bash
# A new user's whole way through the real program, on the prefix user's own profile (no
# ORLVANE_DATA_ROOT: the updated program, which its installer starts, finds the same folders),
# only through real X input and what is on the screen:
#   journey.sh BUILD-FOLDER EXE SERVER-STATE FILE-HOLDER
# signs in; installs Aurora Reverb, whose download the server slows, and Ember Drive, which
# waits for it; cancels Aurora's download, after which Ember installs; uninstalls Ember while
# one of its files is held open (the uninstall fails), then tries again once it is let go;
# updates the program itself from the sidebar's "Update", after which the new version comes up
# from the install folder, signed in; and quits through the tray.
source "$(dirname "$0")/desktop-lib.sh"
e2e_init journey "$1" "$2"
SERVER_STATE=$3
HOLDER=$4
email="journey-$(date +%s)@example.com"

# the prefix's processes go first: Wine's desktop process passes its environment on to what the
# updated program's installer starts, and it must hold no data root of another test
WINEPREFIX=$ORLVANE_WINEPREFIX wineserver -k 2>/dev/null
WINEPREFIX=$ORLVANE_WINEPREFIX wineserver -w

user_dir="$ORLVANE_WINEPREFIX/drive_c/users/$(id -un)"
profile_dirs=("$user_dir/AppData/Roaming/Orlvane Audio" "$user_dir/AppData/Local/Orlvane Audio")
MANAGER_DIR="$user_dir/AppData/Roaming/Orlvane Audio/Manager"
LOG_FILE="$MANAGER_DIR/Logs/manager.log"
SETTINGS_FILE="$MANAGER_DIR/settings.json"
DOWNLOADS="$user_dir/AppData/Local/Orlvane Audio/Manager/Downloads"
install_dir="$ORLVANE_WINEPREFIX/drive_c/Program Files/Orlvane Audio/Orlvane Audio Manager"
location_key='HKLM\Software\Orlvane Audio\Manager'

clean_up() {
  rm -rf "${profile_dirs[@]}" "$install_dir"
  WINEPREFIX=$ORLVANE_WINEPREFIX wine reg delete "$location_key" /f >/dev/null 2>&1
  return 0
}
clean_up
trap journey_cleanup EXIT

# the program as the user starts it, without a data root
app_start_on_profile() {
  APP_EXIT_FILE=$(mktemp)
  rm -f "$APP_EXIT_FILE"
  APP_ERRORS="$SHOTS/stderr-$((E2E_STEP + 1)).txt"
  (
    env -u ORLVANE_DATA_ROOT "$WINE_RUN" --private-display "$EXE" >/dev/null 2>"$APP_ERRORS"
    echo $? >"$APP_EXIT_FILE.tmp" && mv "$APP_EXIT_FILE.tmp" "$APP_EXIT_FILE"
  ) &
  APP_PID=$!
}

server_test() {
  curl -sf --cacert "$BUILD/../certs/dev-ca.pem" -H 'Content-Type: application/json' \
    "https://localhost:8443/api/dorva/v1/test/$1" ${2:+-d "$2"}
}
override_pending() { server_test state | grep -q "\"$1\""; }
override_taken() { ! override_pending "$1"; }

# the library's grid in the 1240 x 820 window (see desktop-flow.sh)
card_x() { echo $((248 + 32 + 462 * ($1 % 2))); }
card_y() { echo $((168 + 445 * ($1 / 2))); }
card_button_click() { click_at $(($(card_x "$1") + 26 + 50)) $(($(card_y "$1") + 379 + 18)); }
# the card's second button (Cancel) beside the first, which is at least 110 wide
card_second_button_click() { click_at $(($(card_x "$1") + 26 + 170)) $(($(card_y "$1") + 379 + 18)); }
card_button_is_accent() {
  client_origin
  local n
  n=$(python3 "$e2e_here/screen.py" count f28c38 $((CX + $(card_x "$1") + 26)) $((CY + $(card_y "$1") + 379)) 110 36 24)
  [ "$n" -gt 300 ]
}
mouse_aside() { click_at 120 400 && sleep 0.3; }
receipt_exists() {
  WINEPREFIX=$ORLVANE_WINEPREFIX wine reg query "HKLM\\Software\\Orlvane Audio\\Installed\\$1" /v receipt >/dev/null 2>&1
}
receipt_gone() { ! receipt_exists "$1"; }
no_part_files() { [ -z "$(find "$DOWNLOADS" -name '*.part' 2>/dev/null)" ]; }
log_has() { grep -qF "$1" "$LOG_FILE" 2>/dev/null; }

# what an earlier run that failed left installed goes through its own uninstaller
remove_product() {
  receipt_exists "$1" || return 0
  "$WINE_RUN" --private-display "C:\\Program Files\\Orlvane Audio\\$2\\unins000.exe" /VERYSILENT /SUPPRESSMSGBOXES /NORESTART >/dev/null 2>&1
  wait_until 20 receipt_gone "$1"
}
remove_products() { remove_product aurora-reverb "Aurora Reverb" && remove_product ember-drive "Ember Drive"; }
# The prefix's display is ended last: a Wine program started once it is gone (a reg.exe) starts
# a desktop without a display that the next test's program would join, and that program's
# window never appears (JUCE's start then fails to find a graphics adapter and crashes).
journey_cleanup() {
  if [ -n "${APP_PID:-}" ] && kill -0 "$APP_PID" 2>/dev/null; then
    echo "the program still runs at the end: ending it" >&2
  fi
  WINEPREFIX=$ORLVANE_WINEPREFIX wineserver -k 2>/dev/null
  WINEPREFIX=$ORLVANE_WINEPREFIX wineserver -w 2>/dev/null
  remove_products
  clean_up
  "$WINE_RUN" --stop >/dev/null 2>&1
}

aurora=0
ember=1
remove_products || e2e_fail "Aurora Reverb or Ember Drive, left by an earlier run, could not be removed"

app_start_on_profile
wait_until 30 window_mapped || e2e_fail "the window did not appear"
sleep 2
e2e_shot "sign-in"
e2e_note "sign in as $email"
sign_in "$email"
wait_until 30 library_shown || e2e_fail "the library did not appear after signing in"
sleep 3
e2e_shot "library"

e2e_note "install Aurora Reverb, slowed by the server, then Ember Drive"
aurora_file="files/AuroraReverb-2.1.0-Setup.exe"
server_test override "{\"endpoint\": \"$aurora_file\", \"answer\": \"trickle\", \"ms\": 3000}" >/dev/null ||
  e2e_fail "the server took no override"
mouse_aside
card_button_is_accent $aurora || e2e_fail "Aurora Reverb's card shows no Install button"
card_button_click $aurora
wait_until 20 override_taken "$aurora_file" || e2e_fail "the download of Aurora Reverb did not start"
mouse_aside
card_button_click $ember
ember_fetched() { grep -q 'EmberDrive-1.4.2-Setup.exe' "$SERVER_STATE/server.log" 2>/dev/null; }
wait_until 20 ember_fetched || e2e_fail "the download of Ember Drive did not start"
sleep 3
mouse_aside
e2e_shot "aurora-downloading-ember-waiting"
receipt_exists ember-drive && e2e_fail "Ember Drive was installed while Aurora Reverb still downloaded"
card_button_is_accent $ember && e2e_fail "Ember Drive's card shows Install again instead of waiting"

e2e_note "cancel Aurora Reverb's download: Ember Drive installs"
card_second_button_click $aurora
card_offers_install() { mouse_aside && card_button_is_accent "$1"; }
wait_until 10 card_offers_install $aurora || e2e_fail "Aurora Reverb's card did not come back to Install after Cancel"
e2e_shot "aurora-cancelled"
wait_until 40 receipt_exists ember-drive ||
  e2e_fail "Ember Drive did not install after the other download was cancelled (the queue stayed stranded)"
wait_until 20 no_part_files || e2e_fail "a partial download stayed: $(find "$DOWNLOADS" -name '*.part')"
receipt_exists aurora-reverb && e2e_fail "the cancelled Aurora Reverb was installed"
ember_installed() { log_has "Ember Drive 1.4.2 is installed."; }
wait_until 20 ember_installed || e2e_fail "no notice of Ember Drive's install: $(tail -n 3 "$LOG_FILE")"
sleep 1
mouse_aside
e2e_shot "ember-installed"

e2e_note "uninstall Ember Drive while its factory preset is held open: it fails"
# in the vendor's folder, C:\Orlvane Audio by default
preset="$ORLVANE_WINEPREFIX/drive_c/Orlvane Audio/Ember Drive/Presets/Factory.preset"
preset_windows='C:\Orlvane Audio\Ember Drive\Presets\Factory.preset'
[ -f "$preset" ] || e2e_fail "Ember Drive's factory preset is not in the vendor's folder: $preset"
"$WINE_RUN" --private-display "$HOLDER" "$preset_windows" 120 >/dev/null 2>&1 &
holder_pid=$!
sleep 2
# the panel: 540 wide at the right edge; the Uninstall button of an installed, current plug-in
# (see desktop-flow.sh)
panel_x=700
click_at $(($(card_x $ember) + 220)) $(($(card_y $ember) + 120))
sleep 1
e2e_shot "ember-panel"
errors_before=$(grep -c '^! ' "$LOG_FILE")
click_at $((panel_x + 44 + 50)) 635
# the uninstaller's exit code becomes an error notice ("The installer stopped with an error (code 4).")
uninstall_failed() { [ "$(grep -c '^! ' "$LOG_FILE")" -gt "$errors_before" ]; }
wait_until 30 uninstall_failed || e2e_fail "the uninstall with a held file did not fail: $(tail -n 3 "$LOG_FILE")"
grep '^! ' "$LOG_FILE" | tail -n 1
receipt_exists ember-drive || e2e_fail "the failed uninstall removed the receipt"
xdotool key Escape
sleep 1
mouse_aside
e2e_shot "uninstall-failed"

e2e_note "let the file go and try again from the card"
touch "$preset.release"
wait "$holder_pid" 2>/dev/null
card_button_click $ember
wait_until 30 receipt_gone ember-drive || e2e_fail "Try again did not uninstall Ember Drive"
wait_until 10 card_offers_install $ember || e2e_fail "Ember Drive's card did not come back to Install"
ember_uninstalled() { log_has "Ember Drive was uninstalled."; }
wait_until 20 ember_uninstalled || e2e_fail "no notice of Ember Drive's uninstall: $(tail -n 3 "$LOG_FILE")"
e2e_shot "uninstalled-after-retry"

e2e_note "the program's own update from the sidebar"
# the sidebar's orange Update, 34 in and 150 above the bottom of the 820-high content, 34 high
client_origin
update_count=$(python3 "$e2e_here/screen.py" count f28c38 $((CX + 34)) $((CY + 820 - 150)) 180 34 24)
[ "$update_count" -gt 500 ] || e2e_fail "the sidebar shows no Update button ($update_count orange points)"
e2e_shot "update-offered"
click_at 124 $((820 - 150 + 17))
code=$(app_wait_exit 60)
[ "$code" = 0 ] || e2e_fail "the program did not quit for its update (exit code '$code')"
log_has "Starting the Dorva update 1.0.0.5" || e2e_fail "the log does not say the update started: $(tail -n 3 "$LOG_FILE")"
new_program() {
  local pid
  for pid in $(pgrep -f 'Program Files.Orlvane Audio.Orlvane Audio Manager.OrlvaneAudioManager\.exe'); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$ORLVANE_WINEPREFIX" && echo "$pid" && return 0
  done
  return 1
}
wait_until 60 new_program >/dev/null || {
  setup_log=$(find "$ORLVANE_WINEPREFIX/drive_c/windows/Temp" -name 'orlvane-audio-manager-setup.log' 2>/dev/null | head -n 1)
  e2e_fail "the updated program did not start from $install_dir: $(cat "$setup_log" 2>/dev/null | tail -n 5)"
}
[ -f "$install_dir/OrlvaneAudioManager.exe" ] || e2e_fail "the update put no program into $install_dir"
wait_until 30 window_mapped || e2e_fail "the updated program shows no window"
wait_until 30 library_shown || e2e_fail "the updated program is not signed in (no library)"
sleep 2
e2e_shot "updated-signed-in"
[ "$(grep -c 'Orlvane Audio Manager 1.0.0.4' "$LOG_FILE")" -ge 2 ] || e2e_fail "the updated program wrote no banner into the same log"

e2e_note "quit the updated program through the tray"
tray_menu_choose 3
# any Wine process of the prefix that runs the program, wherever it lies (also below
# "C:\Program Files", whose space the first word of a command line stops at)
no_program() {
  local pid
  for pid in $(pgrep -f 'OrlvaneAudioManager\.exe'); do
    case "$(readlink "/proc/$pid/exe" 2>/dev/null)" in *wine*) ;; *) continue ;; esac
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$ORLVANE_WINEPREFIX" || continue
    tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -Eiq '[\\/]OrlvaneAudioManager\.exe( |$)' && return 1
  done
  return 0
}
wait_until 10 no_program || e2e_fail "the updated program did not end after Quit"
e2e_shot "quit"
! grep -Eiq 'leak|assert|by force' "$LOG_FILE" || e2e_fail "manager.log says: $(grep -Ei 'leak|assert|by force' "$LOG_FILE" | head -n 5)"
echo "journey: signed in, a cancelled download left the queue going, a failed uninstall was tried again, the update came back signed in, quit through the tray"
