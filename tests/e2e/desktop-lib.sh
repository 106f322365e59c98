# Sourced by the end-to-end tests of the desktop program: the real OrlvaneAudioManager.exe under
# Wine, on the virtual X display of a Wine prefix of the tests' own, driven only through real X
# input (xdotool) and read back from the screen (xwd, through screen.py), from its files and from
# the reference server's log.
#
#   e2e_init NAME BUILD-FOLDER EXE [PREFIX-NAME]
# sets up the prefix (made once: Windows 10, Wine's own window frames, the development CA
# trusted), its display (DISPLAY), a fresh data root for the program (DATA_ROOT in Windows form,
# DATA_DIR on the host) and the folder SHOTS for the screenshots.
#
# Wine draws the window frames itself here (no window manager on the display): its X11 driver is
# set to unmanaged, undecorated-by-the-manager windows, or every hidden window would wait two
# seconds for a window manager to answer. A prefix of the tests' own keeps its registry (the Run
# value, the link scheme) and its display apart from the other Windows tests.
set -u

e2e_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

e2e_fail() {
  echo "FAIL: $*" >&2
  e2e_shot "failure" >/dev/null 2>&1
  exit 1
}

e2e_note() {
  echo "--- $*"
}

e2e_init() {
  E2E_NAME=$1
  BUILD=$2
  EXE=$3
  local prefix_name=${4:-wineprefix-e2e}
  export ORLVANE_WINEPREFIX="$BUILD/$prefix_name"
  WINE_RUN="$BUILD/wine-run.sh"
  "$WINE_RUN" --prepare || e2e_fail "the Wine prefix could not be made"
  if [ ! -f "$ORLVANE_WINEPREFIX/.orlvane-e2e" ]; then
    WINEPREFIX=$ORLVANE_WINEPREFIX wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 &&
      WINEPREFIX=$ORLVANE_WINEPREFIX wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f >/dev/null 2>&1 ||
      e2e_fail "the prefix's window settings could not be written"
    bash "$e2e_here/../../tools/wine-https/trust-dev-ca.sh" "$BUILD" >/dev/null || e2e_fail "the development CA could not be trusted"
    WINEPREFIX=$ORLVANE_WINEPREFIX wineserver -w
    touch "$ORLVANE_WINEPREFIX/.orlvane-e2e"
  fi
  # the prefix's display, which every program of the prefix gets (wine-run.sh starts it when
  # needed and owns it only while its X server holds the display's lock)
  DISPLAY=$("$WINE_RUN" --display) || e2e_fail "the prefix has no display"
  export DISPLAY

  DATA_ROOT="C:\\orlvane-tests\\e2e-$E2E_NAME"
  DATA_DIR="$ORLVANE_WINEPREFIX/drive_c/orlvane-tests/e2e-$E2E_NAME"
  rm -rf "$DATA_DIR"
  MANAGER_DIR="$DATA_DIR/Roaming/Orlvane Audio/Manager"
  LOG_FILE="$MANAGER_DIR/Logs/manager.log"
  SETTINGS_FILE="$MANAGER_DIR/settings.json"
  SHOTS="$BUILD/tests/e2e/screenshots/$E2E_NAME"
  rm -rf "$SHOTS"
  mkdir -p "$SHOTS"
  E2E_STEP=0
  APP_PID=""
  trap e2e_cleanup EXIT
}

e2e_cleanup() {
  if [ -n "${APP_PID:-}" ] && kill -0 "$APP_PID" 2>/dev/null; then
    echo "the program still runs at the end: ending it" >&2
    WINEPREFIX=$ORLVANE_WINEPREFIX wineserver -k 2>/dev/null
  fi
  "$WINE_RUN" --stop >/dev/null 2>&1
}

# e2e_shot WHAT: the whole screen into SHOTS/NN-WHAT.png
e2e_shot() {
  E2E_STEP=$((E2E_STEP + 1))
  local file
  file=$(printf '%s/%02d-%s.png' "$SHOTS" "$E2E_STEP" "$1")
  python3 "$e2e_here/screen.py" shot "$file" && echo "screenshot: $file"
}

# the name of the program's single-instance lock and channel for DATA_ROOT (as the program
# computes it: the application name and 16 hex digits of the SHA-256 of the lower-case root)
e2e_instance_name() {
  local lower
  lower=$(printf '%s' "$DATA_ROOT" | tr 'A-Z' 'a-z')
  echo "Orlvane Audio Manager $(printf '%s' "$lower" | sha256sum | cut -c1-16)"
}

# app_start [ARGS...]: the program in the background; APP_PID, APP_EXIT_FILE gets its code and
# APP_ERRORS what it (and Wine for it) wrote to stderr
app_start() {
  APP_EXIT_FILE=$(mktemp)
  rm -f "$APP_EXIT_FILE"
  APP_ERRORS="$SHOTS/stderr-$((E2E_STEP + 1)).txt"
  (
    ORLVANE_DATA_ROOT="$DATA_ROOT" "$WINE_RUN" --private-display "$EXE" "$@" >/dev/null 2>"$APP_ERRORS"
    echo $? >"$APP_EXIT_FILE.tmp" && mv "$APP_EXIT_FILE.tmp" "$APP_EXIT_FILE"
  ) &
  APP_PID=$!
}

# app_run_second [ARGS...]: a later start run to its end; prints its exit code
app_run_second() {
  ORLVANE_DATA_ROOT="$DATA_ROOT" timeout 30 "$WINE_RUN" --private-display "$EXE" "$@" >/dev/null 2>&1
  echo $?
}

# app_wait_exit SECONDS: waits for the program to end; prints its exit code, or "running"
app_wait_exit() {
  local limit=$(($1 * 10))
  for _ in $(seq 1 "$limit"); do
    if [ -f "$APP_EXIT_FILE" ]; then
      cat "$APP_EXIT_FILE"
      return 0
    fi
    sleep 0.1
  done
  echo running
}

# how many processes of the program run in this prefix
program_processes() {
  local pid count=0
  for pid in $(pgrep -f "OrlvaneAudioManager\.exe"); do
    [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" != "$(command -v bash)" ] || continue
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$ORLVANE_WINEPREFIX" || continue
    tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q '^[^ ]*OrlvaneAudioManager\.exe' && count=$((count + 1))
  done
  echo "$count"
}

app_running() {
  [ ! -f "$APP_EXIT_FILE" ] && kill -0 "$APP_PID" 2>/dev/null
}

# the X window of the main window (Wine gives it the window's title)
main_window() {
  xdotool search --name '^Orlvane Audio Manager$' 2>/dev/null | head -n 1
}

window_mapped() {
  local id
  id=$(main_window)
  [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q "IsViewable"
}

window_hidden() {
  ! window_mapped
}

# wait_until SECONDS COMMAND...: true once the command succeeds. The time is what a window of this
# machine needs; a slow or busy machine (CI has two cores) gets E2E_SLOWDOWN times it (default 3),
# which costs nothing when the condition comes sooner.
wait_until() {
  local limit=$(($1 * 10 * ${E2E_SLOWDOWN:-3}))
  shift
  for _ in $(seq 1 "$limit"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# window_geometry: sets WX WY WW WH of the main window's X window (frame included)
window_geometry() {
  local id
  id=$(main_window)
  [ -n "$id" ] || e2e_fail "there is no main window"
  eval "$(xdotool getwindowgeometry --shell "$id" | sed -n 's/^X=/WX=/p; s/^Y=/WY=/p; s/^WIDTH=/WW=/p; s/^HEIGHT=/WH=/p')"
}

# Wine's frame around the client area: 4 pixels at the sides and the bottom, 23 at the top (a
# caption in its frame); the close button is the last of the caption's three
frame_side=4
frame_top=23

# client_origin: CX CY, the top-left of the window's content on the screen
client_origin() {
  window_geometry
  CX=$((WX + frame_side))
  CY=$((WY + frame_top))
}

click_close_button() {
  window_geometry
  xdotool mousemove $((WX + WW - 12)) $((WY + 11)) click 1
}

# click_at X Y [BUTTON]: a real click at a point of the window's content
click_at() {
  client_origin
  xdotool mousemove $((CX + $1)) $((CY + $2)) click "${3:-1}"
}

# the tray icon: the first icon of Wine's tray window
tray_icon_click() {
  local id
  id=$(xdotool search --name '^Wine System Tray$' 2>/dev/null | head -n 1)
  [ -n "$id" ] || e2e_fail "there is no tray window"
  eval "$(xdotool getwindowgeometry --shell "$id" | sed -n 's/^X=/TX=/p; s/^Y=/TY=/p; s/^HEIGHT=/TH=/p')"
  xdotool mousemove $((TX + 12)) $((TY + TH - 14)) click "$1"
}

tray_present() {
  local id
  id=$(xdotool search --name '^Wine System Tray$' 2>/dev/null | head -n 1)
  [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q "IsViewable"
}

# the popup menu's window
menu_window() {
  xdotool search --name '^menu$' 2>/dev/null | while read -r id; do
    xwininfo -id "$id" 2>/dev/null | grep -q IsViewable && echo "$id"
  done | head -n 1
}

# looked for anew at each try (a "$(menu_window)" in wait_until's arguments is read only once,
# right after the click, when a busy machine has not drawn the menu yet)
menu_open() { [ -n "$(menu_window)" ]; }

# tray_menu_choose N: right-click on the tray icon and click the menu's item N (1 open, 2 check
# for updates, 3 quit; the separator lies between 2 and 3)
tray_menu_choose() {
  tray_icon_click 3
  wait_until 5 menu_open || e2e_fail "the tray menu did not open"
  local id
  id=$(menu_window)
  eval "$(xdotool getwindowgeometry --shell "$id" | sed -n 's/^X=/MX=/p; s/^Y=/MY=/p; s/^WIDTH=/MW=/p; s/^HEIGHT=/MH=/p')"
  e2e_shot "tray-menu"
  # the menu's items share its height (less the separator's) evenly; the separator is 8 high
  local item=$(((MH - 8) / 3)) y
  case "$1" in
    1) y=$((MY + item / 2)) ;;
    2) y=$((MY + item + item / 2)) ;;
    3) y=$((MY + MH - item / 2)) ;;
  esac
  xdotool mousemove $((MX + MW / 2)) "$y"
  MENU_CLICKED=$(date +%s%N)
  xdotool click 1
}

# app_check_end WHAT: after the program ended, no crash, assertion or leak in its stderr and
# no error notice in manager.log
app_check_end() {
  if grep -Eiq 'leak|assert|unhandled|exception|page fault|backtrace' "$APP_ERRORS"; then
    e2e_fail "$1: the program's stderr says: $(grep -Ei 'leak|assert|unhandled|exception|page fault|backtrace' "$APP_ERRORS" | head -n 5)"
  fi
  ! grep -Eiq 'leak|assert|by force' "$LOG_FILE" || e2e_fail "$1: manager.log says: $(grep -Ei 'leak|assert|by force' "$LOG_FILE" | head -n 5)"
  ! grep -q "^! " "$LOG_FILE" || e2e_fail "$1: the log has error notices: $(grep '^! ' "$LOG_FILE")"
}

settings_value() {
  grep -o "\"$1\": *[a-z\"0-9]*" "$SETTINGS_FILE" 2>/dev/null | sed 's/^[^:]*: *//'
}

run_value() {
  WINEPREFIX=$ORLVANE_WINEPREFIX wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Run' /v 'Orlvane Audio Manager' 2>/dev/null | tr -d '\r' | grep -i 'REG_SZ'
}

# sign_in EMAIL: types the address into the sign-in form, reads the code from the server's outbox
# (SERVER_STATE) and types it
sign_in() {
  local outbox="$SERVER_STATE/data/outbox.log" code
  # the e-mail field: the form is centred in the right part of the 1240 x 820 window
  click_at 952 411
  sleep 0.5
  xdotool type --delay 40 "$1"
  xdotool key Return
  wait_until 20 grep -q "$1" "$outbox" 2>/dev/null || e2e_fail "no code reached the outbox for $1"
  code=$(grep "$1" "$outbox" | tail -n 1 | grep -o '[0-9]\{6\}' | tail -n 1)
  [ -n "$code" ] || e2e_fail "no six-digit code in the outbox line: $(grep "$1" "$outbox" | tail -n 1)"
  sleep 1
  e2e_shot "code-step"
  xdotool type --delay 60 "$code"
}

# The sidebar's items (signed in): 0 Library, 1 Updates, 2 Account, 3 Settings, each 44 high,
# 48 apart from y 118, 16 in and 216 wide; the selected one has a 3 x 20 accent bar 12 down
page_selected() {
  client_origin
  python3 "$e2e_here/screen.py" find f28c38 $((CX + 16)) $((CY + 118 + 48 * $1 + 14)) 3 16 16 >/dev/null
}
library_shown() { page_selected 0; }
click_page() { click_at 100 $((118 + 48 * $1 + 22)); }

# the reference server of the tests (tests/e2e/CMakeLists.txt starts it on the program's port)
server_requests() {
  grep -c ' /api/dorva/v1/' "$SERVER_STATE/server.log" 2>/dev/null || echo 0
}
