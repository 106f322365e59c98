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
outbox="$SERVER_STATE/data/outbox.log"
email="e2e-$(date +%s)@example.com"

app_start
wait_until 30 window_mapped || e2e_fail "the window did not appear"
sleep 2
e2e_shot "sign-in"

e2e_note "sign in as $email"
# the e-mail field: the form is centred in the right part of the 1240 x 820 window
click_at 952 411
sleep 0.5
xdotool type --delay 40 "$email"
xdotool key Return
wait_until 20 grep -q "$email" "$outbox" || e2e_fail "no code reached the outbox for $email"
code=$(grep "$email" "$outbox" | tail -n 1 | grep -o '[0-9]\{6\}' | tail -n 1)
[ -n "$code" ] || e2e_fail "no six-digit code in the outbox line: $(grep "$email" "$outbox" | tail -n 1)"
sleep 1
e2e_shot "code-step"
xdotool type --delay 60 "$code"

e2e_note "the library"
# signed in: the sidebar's selected item (Library) has its 3 x 20 accent bar at (16, 130)
library_shown() {
  client_origin
  python3 "$e2e_here/screen.py" find f28c38 $((CX + 16)) $((CY + 132)) 3 16 16 >/dev/null
}
wait_until 30 library_shown || e2e_fail "the library did not appear after signing in"
sleep 3
e2e_shot "library"

# (not driven yet: Install on a plug-in card, the installed card and its receipt, the panel's
# uninstall, and closing to the tray before quitting)
e2e_note "quit through the tray menu"
tray_menu_choose 3
code=$(app_wait_exit 5)
[ "$code" = 0 ] || e2e_fail "quitting through the tray menu gave '$code' within 5 s"
e2e_shot "quit"
grep -q "Orlvane Audio Manager 1.0.0.4" "$LOG_FILE" || e2e_fail "the log has no banner"
! grep -q "^! " "$LOG_FILE" || e2e_fail "the log has error notices: $(grep '^! ' "$LOG_FILE")"
echo "desktop-flow: signed in and saw the library through real input; quit with 0"
