#!/usr/bin/env bash
# Runs the Windows test bundle as a Windows machine would: unpacked into the C: drive of a fresh
# Wine prefix that reaches nothing of the build (its Z: drive, normally the host's root, links to
# the bundle's own tree, which the runner maps on Windows), through its runner only.
#   run-under-wine.sh BUNDLE.zip WORK-FOLDER WINE-RUN.SH [runner arguments...]
# WINE-RUN.SH is the build's wine-run.sh, used only for the prefix's virtual display. Ends with
# the runner's exit code; its results land in WORK-FOLDER/results.
set -u
zip=$(realpath "$1")
work=$(realpath -m "$2")
wine_run=$3
shift 3

export ORLVANE_WINEPREFIX=$work/prefix
"$wine_run" --stop >/dev/null 2>&1
rm -rf "$work"
mkdir -p "$work"
"$wine_run" --prepare || exit 2
drive_c=$ORLVANE_WINEPREFIX/drive_c
unzip -q "$zip" -d "$drive_c" || exit 2
# the prefix's Z: drive is the host's root: it leads to the bundle's tree instead
rm -f "$ORLVANE_WINEPREFIX/dosdevices/z:"
ln -s "$drive_c/orlvane-windows-tests/tree" "$ORLVANE_WINEPREFIX/dosdevices/z:"

start=$SECONDS
"$wine_run" --private-display 'C:\orlvane-windows-tests\windows-test-runner.exe' --results 'C:\results' "$@"
status=$?
echo "run-under-wine: the runner ended with $status after $((SECONDS - start)) s"
rm -rf "$work/results"
cp -r "$drive_c/results" "$work/results" 2>/dev/null
"$wine_run" --stop >/dev/null 2>&1
# the report: valid XML, one case per test of the list (unless only some were asked for)
if [ $# -eq 0 ]; then
  python3 - "$work/results/junit.xml" "$drive_c/orlvane-windows-tests/tests.txt" <<'P' || status=1
import sys, xml.etree.ElementTree as ET
cases = [c.get("name") for c in ET.parse(sys.argv[1]).getroot().iter("testcase")]
tests = [l.split("\t")[1] for l in open(sys.argv[2], encoding="utf-8") if l.startswith("test\t")]
if cases != tests:
    sys.exit("run-under-wine: the JUnit report's cases are not the bundle's tests")
print("run-under-wine: the JUnit report is valid, with one case for each of the %d tests" % len(tests))
P
fi
exit $status
