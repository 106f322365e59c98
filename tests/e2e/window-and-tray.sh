#!/usr/bin/env bash
# The window and the tray icon of the real program, and later starts of it, through real X input:
#   window-and-tray.sh BUILD-FOLDER EXE HELPER SERVER-STATE
# HELPER is the single-instance test helper (it sends a raw command line as a later start
# would); SERVER-STATE the folder of the reference server that listens on the program's port.
#  0. a start with "--background" shows only the tray icon and writes its log
#  1. a first start shows the window, 1240 x 820 of content, centred; the tray icon is there
#  2. the window refuses to be dragged smaller than 1000 x 680 (its frame included, as JUCE holds
#     a window with the system's title bar)
#  3. closing it (start with the system on) hides it: the process and the tray icon stay, the
#     Run value is written and settings.json gets "welcomed": true
#  4. a click on the tray icon brings the same window back at its size; a second close does not
#     write settings.json again
#  5. later starts: a plain one brings the window back, "--background" changes nothing, a link
#     is handed to the model ("Link: " in the log) and shows the window, and a runner or refused
#     command line handed over does nothing; every later process ends with 0
#  6. "Check for updates" while signed out opens the window and sends nothing to the server
#  7. "Quit" in the tray menu ends the program with 0 within 5 s, its tray icon gone
#  8. with start with the system off, closing the window ends the program and the Run value goes
#  9. signed in, on the Settings page and at another size: closed to the tray, a later process
#     brings the same window back, on that page and at that size
source "$(dirname "$0")/desktop-lib.sh"
e2e_init window-and-tray "$1" "$2"
HELPER=$3
SERVER_STATE=$4

content_width=1240
content_height=820
min_width=1000
min_height=680

e2e_note "0. a start in the background (as at logon)"
app_start --background
wait_until 30 tray_present || e2e_fail "a start in the background shows no tray icon"
wait_until 10 test -f "$LOG_FILE" || e2e_fail "a start in the background wrote no log"
sleep 2
window_hidden || e2e_fail "a start in the background showed the window"
e2e_shot "background-start"
tray_menu_choose 3
code=$(app_wait_exit 10)
[ "$code" = 0 ] || e2e_fail "quitting a start in the background gave '$code'"
rm -rf "$DATA_DIR"

e2e_note "1. first start"
app_start
wait_until 30 window_mapped || e2e_fail "the window did not appear"
sleep 1
e2e_shot "first-start"
window_geometry
[ $((WW - 2 * frame_side)) -eq $content_width ] && [ $((WH - frame_top - frame_side)) -eq $content_height ] ||
  e2e_fail "the window's content is $((WW - 2 * frame_side)) x $((WH - frame_top - frame_side)), not $content_width x $content_height"
screen_w=$(xdotool getdisplaygeometry | cut -d' ' -f1)
screen_h=$(xdotool getdisplaygeometry | cut -d' ' -f2)
centre_x=$(((screen_w - content_width) / 2))
centre_y=$(((screen_h - content_height) / 2))
client_origin
[ "${CX#-}" -ge $((centre_x - 8)) ] && [ "$CX" -le $((centre_x + 8)) ] && [ "$CY" -ge $((centre_y - 30)) ] && [ "$CY" -le $((centre_y + 30)) ] ||
  e2e_fail "the window is not centred: content at $CX,$CY on a ${screen_w}x$screen_h screen"
wait_until 10 tray_present || e2e_fail "there is no tray icon"
grep -q "Orlvane Audio Manager 1.0.0.4" "$LOG_FILE" || e2e_fail "the log has no banner"

e2e_note "2. size limits"
window_geometry
xdotool mousemove $((WX + WW - 2)) $((WY + WH - 2)) mousedown 1
for step in 1 2 3 4 5 6; do
  xdotool mousemove $((WX + WW - 2 - step * 100)) $((WY + WH - 2 - step * 60))
  sleep 0.1
done
xdotool mouseup 1
sleep 1
e2e_shot "dragged-small"
window_geometry
small_w=$((WW - 2 * frame_side))
small_h=$((WH - frame_top - frame_side))
[ $small_w -lt $content_width ] || e2e_fail "dragging the corner did not resize the window ($small_w x $small_h)"
# JUCE holds a window with the system's title bar to its limits frame included
[ "$WW" -ge $min_width ] && [ "$WH" -ge $min_height ] || e2e_fail "the window took $WW x $WH, below $min_width x $min_height"
echo "dragged 600 x 360 smaller: the window stopped at $WW x $WH with its frame ($small_w x $small_h of content)"

e2e_note "3. close to the tray"
[ ! -f "$SETTINGS_FILE" ] || e2e_fail "settings.json was written before the first close"
click_close_button
wait_until 10 window_hidden || e2e_fail "the window did not hide"
e2e_shot "closed-to-tray"
app_running || e2e_fail "closing with start with the system on ended the program"
tray_present || e2e_fail "the tray icon went with the window"
wait_until 5 test -f "$SETTINGS_FILE" || e2e_fail "the first close did not write settings.json"
[ "$(settings_value welcomed)" = true ] || e2e_fail "settings.json does not say welcomed: $(cat "$SETTINGS_FILE")"
run_value | grep -q -- '--background' || e2e_fail "the Run value is missing: $(run_value)"

e2e_note "4. back through the tray icon"
rm -f "$SETTINGS_FILE"
tray_icon_click 1
wait_until 10 window_mapped || e2e_fail "a click on the tray icon did not bring the window back"
sleep 0.5
e2e_shot "tray-click"
window_geometry
[ $((WW - 2 * frame_side)) -eq $small_w ] && [ $((WH - frame_top - frame_side)) -eq $small_h ] ||
  e2e_fail "the window came back at another size: $((WW - 2 * frame_side)) x $((WH - frame_top - frame_side))"
click_close_button
wait_until 10 window_hidden || e2e_fail "the window did not hide the second time"
sleep 1
[ ! -f "$SETTINGS_FILE" ] || e2e_fail "a later close wrote settings.json again"

e2e_note "5. later starts"
code=$(app_run_second --background)
[ "$code" = 0 ] || e2e_fail "a later start with --background ended with $code"
sleep 1
! window_mapped || e2e_fail "a later start with --background showed the window"

name=$(e2e_instance_name)
line_file="$DATA_DIR/forwarded-line.txt"
for line in "--run-installers C:\\job.json --workdir OrlvaneAudioManager-0123456789abcdef0123456789abcdef" "--e2e" "orlvane://product/x --e2e"; do
  printf '%s' "$line" >"$line_file"
  "$WINE_RUN" --private-display "$HELPER" send "$name" "Z:$line_file" 5000 >/dev/null 2>&1
  code=$?
  [ "$code" = 0 ] || e2e_fail "the running program did not take the line '$line' (helper exit $code)"
done
sleep 1
! window_mapped || e2e_fail "a runner or refused command line handed over showed the window"
! grep -q "^Link: " "$LOG_FILE" || e2e_fail "a refused command line handed a link to the model"
app_running || e2e_fail "the program ended on a handed-over line"

code=$(app_run_second)
[ "$code" = 0 ] || e2e_fail "a plain later start ended with $code"
wait_until 10 window_mapped || e2e_fail "a plain later start did not bring the window back"
sleep 0.5
e2e_shot "second-start"
window_geometry
[ $((WW - 2 * frame_side)) -eq $small_w ] || e2e_fail "a later start brought the window back at another size"
click_close_button
wait_until 10 window_hidden || e2e_fail "the window did not hide"

code=$(app_run_second "orlvane://product/aurora-synth")
[ "$code" = 0 ] || e2e_fail "a later start with a link ended with $code"
wait_until 10 window_mapped || e2e_fail "a later start with a link did not show the window"
wait_until 5 grep -q "^Link: orlvane://product/aurora-synth" "$LOG_FILE" || e2e_fail "the link did not reach the model"
e2e_shot "second-start-link"
[ "$(program_processes)" = 1 ] || e2e_fail "$(program_processes) programs run in the prefix"

e2e_note "6. check for updates while signed out"
click_close_button
wait_until 10 window_hidden || e2e_fail "the window did not hide"
before=$(server_requests)
tray_menu_choose 2
wait_until 10 window_mapped || e2e_fail "\"Check for updates\" did not open the window"
sleep 3
e2e_shot "check-for-updates"
after=$(server_requests)
[ "$before" = "$after" ] || e2e_fail "\"Check for updates\" while signed out sent $((after - before)) requests: $(tail -n 3 "$SERVER_STATE/server.log")"

e2e_note "7. quit through the tray menu"
tray_menu_choose 3
code=$(app_wait_exit 5)
ended=$(date +%s%N)
[ "$code" = 0 ] || e2e_fail "quitting through the tray menu gave '$code' within 5 s"
echo "quit: the process ended $(((ended - MENU_CLICKED) / 1000000)) ms after the click"
sleep 0.5
e2e_shot "quit"
! tray_present || e2e_fail "the tray icon stayed after the program ended"
grep -q "^Link: orlvane://product/aurora-synth" "$LOG_FILE" || e2e_fail "the log lost its link line"
! grep -q "^! " "$LOG_FILE" || e2e_fail "the log has error notices: $(grep '^! ' "$LOG_FILE")"

e2e_note "8. start with the system off"
printf '{\r\n  "launch_at_login": false,\r\n  "welcomed": true\r\n}\r\n' >"$SETTINGS_FILE"
app_start
wait_until 30 window_mapped || e2e_fail "the window did not appear"
sleep 1
[ -z "$(run_value)" ] || e2e_fail "the Run value stayed with start with the system off: $(run_value)"
before_settings=$(cat "$SETTINGS_FILE")
click_close_button
code=$(app_wait_exit 10)
[ "$code" = 0 ] || e2e_fail "closing with start with the system off gave '$code'"
e2e_shot "closed-and-ended"
[ "$before_settings" = "$(cat "$SETTINGS_FILE")" ] || e2e_fail "closing with start with the system off changed settings.json"

e2e_note "9. a later start brings back the same page and size"
rm -f "$SETTINGS_FILE"
app_start
wait_until 30 window_mapped || e2e_fail "the window did not appear"
sleep 1
sign_in "e2e-tray-$(date +%s)@example.com"
wait_until 30 library_shown || e2e_fail "the library did not appear after signing in"
click_page 3
wait_until 10 page_selected 3 || e2e_fail "a click on Settings in the sidebar did not show that page"
window_geometry
xdotool mousemove $((WX + WW - 2)) $((WY + WH - 2)) mousedown 1 mousemove $((WX + WW - 82)) $((WY + WH - 52)) mouseup 1
sleep 1
e2e_shot "settings-page"
window_geometry
page_w=$WW page_h=$WH
[ "$page_w" -lt $((content_width + 2 * frame_side)) ] || e2e_fail "the window did not take the smaller size ($page_w x $page_h)"
click_close_button
wait_until 10 window_hidden || e2e_fail "the window did not hide"
code=$(app_run_second)
[ "$code" = 0 ] || e2e_fail "a later start ended with $code"
wait_until 10 window_mapped || e2e_fail "a later start did not bring the window back"
sleep 0.5
e2e_shot "second-start-same-page"
page_selected 3 || e2e_fail "the window came back on another page than Settings"
! page_selected 0 || e2e_fail "the window came back on the Library page"
window_geometry
[ "$WW" = "$page_w" ] && [ "$WH" = "$page_h" ] || e2e_fail "the window came back at $WW x $WH, not $page_w x $page_h"
[ "$(program_processes)" = 1 ] || e2e_fail "$(program_processes) programs run in the prefix"
tray_menu_choose 3
code=$(app_wait_exit 5)
[ "$code" = 0 ] || e2e_fail "quitting through the tray menu gave '$code' within 5 s"
app_check_end "quitting signed in"
echo "window-and-tray: all steps passed"
