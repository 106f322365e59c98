#!/usr/bin/env bash
# The runner of the Windows test bundle against a scratch bundle of stand-in tests: it refuses
# an incomplete bundle (exit code 2, the missing file named), and a failing test fails the run
# (exit code 1) with a JUnit report of one case per test, the skipped case and its reason in
# the summary.
#   runner-check.sh WINE-RUN.SH RUNNER.EXE PROBE.EXE CA.DER SERVER.PEM SCRATCH
set -u
wine_run=$1 runner=$2 probe=$3 ca=$4 pem=$5 scratch=$6
fail() { echo "runner-check: $*" >&2; exit 1; }

rm -rf "$scratch"
mkdir -p "$scratch/bundle/tree/tests"
cp "$runner" "$scratch/bundle/windows-test-runner.exe"
cp "$probe" "$scratch/bundle/tree/tests/probe.exe"
echo "scratch-$$" >"$scratch/bundle/tree/orlvane-test-bundle.id"
# the drive the tests name their files on: one the build's prefix does not use
drive=y
dosdevices=${ORLVANE_WINEPREFIX:-$(dirname "$wine_run")/wineprefix}/dosdevices
"$wine_run" --prepare || fail "no Wine prefix"
[ -e "$dosdevices/$drive:" ] && [ ! -L "$dosdevices/$drive:" ] && fail "the prefix's $drive: is in use"
ln -sfn "$scratch/bundle/tree" "$dosdevices/$drive:"
trap 'rm -f "$dosdevices/$drive:"' EXIT

manifest() { # extra file lines
  {
    printf 'drive\tY:\n'
    printf 'set\tca-der\tZ:%s\n' "$ca"
    printf 'set\tserver-pem\tZ:%s\n' "$pem"
    printf 'file\ttests\\probe.exe\n'
    printf 'file\torlvane-test-bundle.id\n'
    printf '%s' "$1"
    printf 'test\tpasses\t60\t-\tY:\\tests\t\t\tY:\\tests\\probe.exe\t0\n'
    printf 'test\tfails\t60\t-\tY:\\tests\t\tPROBE_VARIABLE=1\tY:\\tests\\probe.exe\t3\n'
    printf 'test\texit-code\t60\t5\tY:\\tests\t\t\tY:\\tests\\probe.exe\t5\n'
  } >"$scratch/bundle/tests.txt"
}
run() {
  "$wine_run" --private-display "Z:$scratch/bundle/windows-test-runner.exe" --results "Z:$scratch/results" >"$scratch/output" 2>&1
  echo $?
}

manifest $'file\ttests\\missing.exe\n'
code=$(run)
[ "$code" = 2 ] || fail "an incomplete bundle gave exit code $code, not 2: $(cat "$scratch/output")"
grep -q 'incomplete' "$scratch/output" && grep -q 'missing.exe' "$scratch/output" || fail "the missing file is not named: $(cat "$scratch/output")"
[ ! -e "$scratch/results" ] || fail "an incomplete bundle still ran"

manifest ""
code=$(run)
[ "$code" = 1 ] || fail "a failing test gave exit code $code, not 1: $(cat "$scratch/output")"
grep -q '3 tests: 2 passed, 1 failed' "$scratch/output" || fail "the summary is wrong: $(cat "$scratch/output")"
grep -q 'only real Windows & its "DWM" show this' "$scratch/output" || fail "the skipped case's reason is missing: $(cat "$scratch/output")"
python3 - "$scratch/results/junit.xml" <<'P' || fail "the JUnit report is wrong"
import sys, xml.etree.ElementTree as ET
suite = ET.parse(sys.argv[1]).getroot().find("testsuite")
cases = {c.get("name"): c for c in suite.findall("testcase")}
assert sorted(cases) == ["exit-code", "fails", "passes"], cases
assert cases["fails"].find("failure") is not None and cases["passes"].find("failure") is None
assert cases["exit-code"].find("failure") is None
assert "OnlyOnWindows" in cases["passes"].find("system-out").text
assert suite.get("tests") == "3" and suite.get("failures") == "1"
P
echo "runner-check: passed"
