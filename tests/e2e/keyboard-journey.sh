#!/usr/bin/env bash
# A user's way through the real program with the keyboard only: after one click that gives the
# window the focus, nothing but real key presses (xdotool key and type) and what is on the screen:
#   keyboard-journey.sh BUILD-FOLDER EXE SERVER-STATE
# signs in, finds Ember Drive, opens its panel and installs it, closes the panel, goes to
# Settings, switches the language to Polish and back, goes to Account and signs out through the
# question. Each step's screenshot lands in screenshots/keyboard-journey.
source "$(dirname "$0")/desktop-lib.sh"
e2e_init keyboard-journey "$1" "$2"
SERVER_STATE=$3
email="keys-$(date +%s)@example.com"
outbox="$SERVER_STATE/data/outbox.log"

key() {
  xdotool key --delay 80 "$@"
  sleep 0.4
}

receipt_exists() {
  WINEPREFIX=$ORLVANE_WINEPREFIX wine reg query "HKLM\\Software\\Orlvane Audio\\Installed\\$1" /v receipt >/dev/null 2>&1
}
remove_ember() {
  receipt_exists ember-drive || return 0
  "$WINE_RUN" --private-display "C:\\Program Files\\Orlvane Audio\\Ember Drive\\unins000.exe" /VERYSILENT /SUPPRESSMSGBOXES /NORESTART >/dev/null 2>&1
  wait_until 20 ember_gone
}
ember_gone() { ! receipt_exists ember-drive; }
ember_installed() { receipt_exists ember-drive; }
language_is() { [ "$(settings_value language)" = "\"$1\"" ]; }
remove_ember || e2e_fail "Ember Drive, left by an earlier run, could not be removed"

# the product panel: 540 wide at the page's right edge, its left edge a line in lineStrong
panel_open() {
  client_origin
  python3 "$e2e_here/screen.py" find 2b313a $((CX + 700)) $((CY + 300)) 1 40 3 >/dev/null
}
panel_closed() { ! panel_open; }
# a focus ring (the accent, 2 pixels) in a strip of the window: X Y W H
ring_at() {
  client_origin
  python3 "$e2e_here/screen.py" find f28c38 $((CX + $1)) $((CY + $2)) "$3" "$4" 45 >/dev/null
}
# Tab until the check holds, at most N times (the new version's button is a stop when the
# server offers a newer program)
tab_until() {
  local limit=$1
  shift
  for _ in $(seq 1 "$limit"); do
    key Tab
    "$@" && return 0
  done
  return 1
}
# where the rings are in the 1240 x 820 window: the search field's left edge (page x 642), the
# first card's left edge (page x 32 + 8), the language choice's left edge (content x 566), the
# account page's Sign out, right-aligned at content x 896
search_focused() { ring_at 890 48 3 16; }
first_card_focused() { ring_at 288 280 3 40; }
language_focused() { ring_at 814 210 3 16; }
sign_out_focused() { ring_at 1140 164 4 16; }
# the sign-in screen: no sidebar, so no selected item
signed_out_screen() { ! page_selected 0 && ! page_selected 1 && ! page_selected 2 && ! page_selected 3; }

app_start
wait_until 30 window_mapped || e2e_fail "the window did not appear"
sleep 2
e2e_shot "sign-in"

e2e_note "the one click: the window gets the focus (the sign-in view puts it into the e-mail field)"
click_at 300 700
sleep 0.5

e2e_note "sign in as $email with the keyboard"
xdotool type --delay 40 "$email"
key Return
wait_until 20 grep -q "$email" "$outbox" 2>/dev/null || e2e_fail "no code reached the outbox for $email"
code=$(grep "$email" "$outbox" | tail -n 1 | grep -o '[0-9]\{6\}' | tail -n 1)
[ -n "$code" ] || e2e_fail "no code in the outbox line"
sleep 1
e2e_shot "code-step"
xdotool type --delay 60 "$code"
wait_until 30 library_shown || e2e_fail "the library did not appear after the code"
sleep 3
e2e_shot "library"

e2e_note "find Ember Drive: Tab to the search field (navigation, the new version, the account line), type, Tab to its card"
tab_until 6 search_focused || e2e_fail "Tab did not reach the search field"
xdotool type --delay 40 "Ember"
sleep 1
e2e_shot "search-typed"
# from the field: Refresh, the chip row, the card
tab_until 4 first_card_focused || e2e_fail "Tab did not reach Ember Drive's card"
e2e_shot "card-focused"
key Return
wait_until 10 panel_open || e2e_fail "Return on Ember Drive's card did not open its panel"
sleep 1
e2e_shot "panel"

e2e_note "install it from the panel: Tab to the close button, then to Install"
key Tab Tab
e2e_shot "install-focused"
key Return
wait_until 60 ember_installed || e2e_fail "Ember Drive was not installed"
sleep 2
e2e_shot "installed"
grep -q "Ember Drive .* is installed." "$LOG_FILE" || e2e_fail "the log has no notice of the install: $(tail -n 3 "$LOG_FILE")"

e2e_note "close the panel with Escape: the focus goes back to the card"
key Escape
wait_until 10 panel_closed || e2e_fail "Escape did not close the panel"
sleep 1
e2e_shot "panel-closed"

e2e_note "Settings with Ctrl+4, the language to Polish and back"
key ctrl+4
wait_until 10 page_selected 3 || e2e_fail "Ctrl+4 did not show Settings"
e2e_shot "settings"
# from the navigation item: the new version, the account line, then the language choice; End is Polski
tab_until 4 language_focused || e2e_fail "Tab did not reach the language"
e2e_shot "language-focused"
key End
wait_until 10 language_is pl || e2e_fail "End on the language did not choose Polish: $(settings_value language)"
sleep 1
e2e_shot "polish"
key Home
wait_until 10 language_is auto || e2e_fail "Home on the language did not go back to Automatic: $(settings_value language)"
sleep 1
e2e_shot "automatic-again"

e2e_note "Account with Ctrl+Shift+Tab, Sign out, and the question's Sign out"
key ctrl+shift+Tab
wait_until 10 page_selected 2 || e2e_fail "Ctrl+Shift+Tab did not show Account"
# the navigation item, the new version, the account line, Account page, Sign out
tab_until 5 sign_out_focused || e2e_fail "Tab did not reach Sign out"
e2e_shot "sign-out-focused"
key Return
sleep 1
e2e_shot "question"
# the question holds the focus: Cancel, then its Sign out
key Tab Tab
e2e_shot "question-sign-out-focused"
key Return
wait_until 20 signed_out_screen || e2e_fail "the question's Sign out did not bring back the sign-in screen"
sleep 1
e2e_shot "signed-out"
[ ! -f "$MANAGER_DIR/session.dat" ] || e2e_fail "session.dat stayed after signing out"

e2e_note "quit through the tray menu"
tray_menu_choose 3
[ "$(app_wait_exit 10)" = 0 ] || e2e_fail "the program did not end with 0"
app_check_end "the keyboard journey"
remove_ember || e2e_fail "Ember Drive could not be removed after the test"
echo "keyboard-journey: signed in, installed Ember Drive from its panel, switched to Polish and back and signed out, all from the keyboard"
