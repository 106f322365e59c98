#!/usr/bin/env bash
# expect-exit.sh <expected code> <command...>: passes when the command ends with that code and,
# when EXPECT_FILE names one, that file exists afterwards.
#
# With EXPECT_SILENT_PREFIX (the Wine prefix the command runs in) the process must also have
# left no trace of the desktop program: no window on the prefix's display while it ran, no data
# folder (ORLVANE_DATA_ROOT's, with the log in it, or the vendor's folder in the user's profile)
# and no change of the current user's Run value or link scheme.
expected=$1; shift
[ -z "${EXPECT_FILE:-}" ] || rm -f "$EXPECT_FILE"

prefix=${EXPECT_SILENT_PREFIX:-}
if [ -n "$prefix" ]; then
  wine_run=$1
  export WINEPREFIX=$prefix WINEDEBUG=-all
  reg_state() {
    wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Run' 2>/dev/null | tr -d '\r' | grep -i orlvane
    wine reg query 'HKCU\Software\Classes\orlvane' /s 2>/dev/null | tr -d '\r'
  }
  profile_state() {
    find "$prefix"/drive_c/users/*/AppData -maxdepth 3 -iname 'Orlvane Audio' -printf '%p %T@\n' 2>/dev/null
  }
  data_root=""
  if [ -n "${ORLVANE_DATA_ROOT:-}" ]; then
    data_root="$prefix/drive_c/$(printf '%s' "${ORLVANE_DATA_ROOT#?:\\}" | tr '\\' '/')"
    rm -rf "$data_root"
  fi
  reg_before=$(reg_state)
  profile_before=$(profile_state)
  display=$("$wine_run" --display) || { echo "the prefix has no display" >&2; exit 1; }
  windows_seen=$(mktemp)
  # any window of the program on the display, looked for while it runs
  (
    while [ ! -f "$windows_seen.done" ]; do
      DISPLAY=$display xdotool search --onlyvisible --name 'Orlvane' 2>/dev/null >>"$windows_seen"
      sleep 0.05
    done
  ) &
  watcher=$!
  DISPLAY=$display "$@"
  actual=$?
  touch "$windows_seen.done"
  wait "$watcher"
else
  "$@"
  actual=$?
fi

if [ "$actual" -ne "$expected" ]; then
  echo "expected exit code $expected, got $actual: $*" >&2
  exit 1
fi
if [ -n "${EXPECT_FILE:-}" ] && [ ! -f "$EXPECT_FILE" ]; then
  echo "expected the file $EXPECT_FILE" >&2
  exit 1
fi
if [ -n "$prefix" ]; then
  failed=0
  if [ -s "$windows_seen" ]; then
    echo "a window was shown: $(sort -u "$windows_seen" | tr '\n' ' ')" >&2
    failed=1
  fi
  rm -f "$windows_seen" "$windows_seen.done"
  if [ -n "$data_root" ] && [ -e "$data_root" ]; then
    echo "the data folder was made: $(find "$data_root" | head -n 10 | tr '\n' ' ')" >&2
    failed=1
  fi
  if [ "$(profile_state)" != "$profile_before" ]; then
    echo "the vendor's folder in the profile changed: $(profile_state)" >&2
    failed=1
  fi
  if [ "$(reg_state)" != "$reg_before" ]; then
    echo "the registry changed: before [$reg_before] after [$(reg_state)]" >&2
    failed=1
  fi
  exit $failed
fi
