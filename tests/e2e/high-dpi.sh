#!/usr/bin/env bash
# The program at 144 dpi (the prefix's LogPixels, 150 %): JUCE makes the process aware of each
# monitor's scale (per-monitor DPI awareness, set by JUCE at start), so the window's 1240 x 820
# of content becomes 1860 x 1230 physical pixels and everything in it is drawn 1.5 times as large.
# The display is 2880 x 1800, a laptop's screen at 150 % (1920 x 1200 would leave 1280 x 800 at
# that scale, where the first window is made smaller to fit: a table test of the window).
#   high-dpi.sh BUILD-FOLDER EXE
# Its own prefix (build/windows/wineprefix-hidpi): the scale is the prefix's, for every program.
source "$(dirname "$0")/desktop-lib.sh"
export ORLVANE_SCREEN=2880x1800
e2e_init high-dpi "$1" "$2" wineprefix-hidpi
if [ ! -f "$ORLVANE_WINEPREFIX/.orlvane-144dpi" ]; then
  WINEPREFIX=$ORLVANE_WINEPREFIX wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1 ||
    e2e_fail "LogPixels could not be written"
  WINEPREFIX=$ORLVANE_WINEPREFIX wineserver -k
  WINEPREFIX=$ORLVANE_WINEPREFIX wineserver -w
  touch "$ORLVANE_WINEPREFIX/.orlvane-144dpi"
  DISPLAY=$("$WINE_RUN" --display) || e2e_fail "the prefix has no display"
fi

# Wine scales its own frame as well; the content is what JUCE laid out (a window may be mapped
# before JUCE has applied the monitor's scale to it)
scaled_size() {
  window_geometry
  [ "$WW" -ge 1860 ] && [ "$WW" -le 1880 ] && [ "$WH" -ge 1230 ] && [ "$WH" -le 1270 ]
}

app_start
wait_until 30 window_mapped || e2e_fail "the window did not appear"
wait_until 10 scaled_size || e2e_fail "the window is $WW x $WH, not 1.5 x 1240 x 820 of content (1860 x 1230) in its frame"
sleep 1
e2e_shot "window-at-144-dpi"
echo "at 144 dpi the window's X window is $WW x $WH at $WX,$WY"
tray_menu_choose 3
code=$(app_wait_exit 10)
[ "$code" = 0 ] || e2e_fail "quitting gave '$code'"
echo "high-dpi: passed"
