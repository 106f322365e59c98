#!/usr/bin/env bash
# An upgrade as a user of the older version meets it, on the real profile of a fresh prefix (no
# data root): the old program's folder "Dorva" holds the user's settings (Polish, start with the
# system on), its installed-by-dorva.json and its log, and its old Run value is there. The new
# program must start with all of it under "Manager", the old log's lines first, the old Run value
# gone, the link scheme and its own Run value written and read back from the registry.
#   upgrade.sh BUILD-FOLDER EXE
source "$(dirname "$0")/desktop-lib.sh"
rm -rf "$1/wineprefix-upgrade" "$1/wineprefix-upgrade.display"
e2e_init upgrade "$1" "$2" wineprefix-upgrade
DATA_ROOT="" # the profile's own folders, as for a user

wine_in_prefix() { WINEPREFIX=$ORLVANE_WINEPREFIX WINEDEBUG=-all wine "$@" 2>/dev/null | tr -d '\r'; }
appdata=$(wine_in_prefix cmd /c echo %APPDATA%)
[ -n "$appdata" ] || e2e_fail "the prefix has no APPDATA"
roaming=$(WINEPREFIX=$ORLVANE_WINEPREFIX winepath -u "$appdata" 2>/dev/null)
vendor="$roaming/Orlvane Audio"
legacy="$vendor/Dorva"
MANAGER_DIR="$vendor/Manager"
LOG_FILE="$MANAGER_DIR/Logs/manager.log"
SETTINGS_FILE="$MANAGER_DIR/settings.json"
[ ! -e "$MANAGER_DIR" ] || e2e_fail "a fresh prefix already has $MANAGER_DIR"

e2e_note "the older version's data in $legacy"
mkdir -p "$legacy/Logs"
printf '{\r\n  "language": "pl",\r\n  "launch_at_login": true,\r\n  "last_email": "old@example.com"\r\n}' >"$legacy/settings.json"
printf '{\r\n  "aurora-reverb": "%064d"\r\n}' 0 >"$legacy/installed-by-dorva.json"
printf 'Orlvane Dorva 1.0.0.3\r\nAurora Reverb 2.0.0 is installed.\r\n' >"$legacy/Logs/manager.log"
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
wine_in_prefix reg add "$run_key" /v 'Orlvane Dorva' /t REG_SZ /d '"C:\old\dorva.exe" --background' /f >/dev/null
wine_in_prefix reg query "$run_key" /v 'Orlvane Dorva' | grep -q REG_SZ || e2e_fail "the old Run value could not be written"
WINEPREFIX=$ORLVANE_WINEPREFIX wineserver -w

app_start
wait_until 30 window_mapped || e2e_fail "the window did not appear"
sleep 2
e2e_shot "sign-in-after-upgrade"

e2e_note "the data moved"
[ ! -e "$legacy" ] || e2e_fail "the old folder is still there: $(ls -A "$legacy" | tr '\n' ' ')"
[ "$(settings_value language)" = '"pl"' ] || e2e_fail "settings.json did not move: $(cat "$SETTINGS_FILE" 2>&1)"
grep -q '"aurora-reverb"' "$MANAGER_DIR/installed-by-dorva.json" || e2e_fail "installed-by-dorva.json did not move"
head -n 1 "$LOG_FILE" | grep -q '^Orlvane Dorva 1.0.0.3' || e2e_fail "the old log's lines are not first: $(head -n 3 "$LOG_FILE")"
grep -q '^Aurora Reverb 2.0.0 is installed.' "$LOG_FILE" || e2e_fail "the old log's lines are gone"
grep -q 'Orlvane Audio Manager 1.0.0.4' "$LOG_FILE" || e2e_fail "the new start's banner is not in the log"
[ "$(ls -A "$vendor" | tr '\n' ' ')" = "Manager " ] || e2e_fail "beside Manager: $(ls -A "$vendor")"

e2e_note "the registry as the program left it"
exe_windows=$(WINEPREFIX=$ORLVANE_WINEPREFIX winepath -w "$EXE" 2>/dev/null)
wine_in_prefix reg query "$run_key" /v 'Orlvane Dorva' | grep -q REG_SZ && e2e_fail "the old Run value is still there"
run=$(wine_in_prefix reg query "$run_key" /v 'Orlvane Audio Manager' | grep REG_SZ | sed 's/^.*REG_SZ *//')
[ "${run,,}" = "\"${exe_windows,,}\" --background" ] || e2e_fail "the Run value is '$run', not '\"$exe_windows\" --background'"
scheme=$(wine_in_prefix reg query 'HKCU\Software\Classes\orlvane\shell\open\command' /ve | grep REG_SZ | sed 's/^.*REG_SZ *//')
[ "${scheme,,}" = "\"${exe_windows,,}\" \"%1\"" ] || e2e_fail "the link scheme's command is '$scheme'"
wine_in_prefix reg query 'HKCU\Software\Classes\orlvane' /v 'URL Protocol' | grep -q REG_SZ || e2e_fail "the link scheme has no URL Protocol value"

e2e_note "quit through the tray"
tray_menu_choose 3
code=$(app_wait_exit 10)
[ "$code" = 0 ] || e2e_fail "quitting gave '$code'"
app_check_end "after the upgrade"
echo "upgrade: passed"
