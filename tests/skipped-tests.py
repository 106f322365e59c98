#!/usr/bin/env python3
"""Lists every skipped test of a test run with its reason, and fails on a skip that is not allowed.

    skipped-tests.py PRESET RESULTS-FOLDER [ALLOWED-LIST]

ctest counts one entry per test program, so a program whose tests skipped still "passed": the
test programs write their results as XML (GTEST_OUTPUT=xml:RESULTS-FOLDER/, set by
scripts/test.sh), and this reads them all. ALLOWED-LIST (default tests/allowed-skips.txt beside
this file) holds the skips that are expected, one a line: the preset (a glob: windows, linux*,
*), the test (a glob over Suite.Name) and, after them, why the test cannot run there. Every other
skip fails the run; an entry that matched no skip of its preset is named (a test that runs now, or
one this run left out), so that the list stays short.
"""
import fnmatch
import os
import sys
import xml.etree.ElementTree as ElementTree


def read_allowed(path):
    entries = []
    with open(path, encoding="utf-8") as listing:
        for number, line in enumerate(listing, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            fields = line.split(None, 2)
            if len(fields) < 3:
                raise SystemExit(f"{path}:{number}: an entry needs a preset, a test and why it may skip")
            entries.append({"preset": fields[0], "test": fields[1], "why": fields[2], "line": number, "used": False})
    return entries


def read_skips(folder):
    """(program, Suite.Name, reason) of every skipped test in the folder's XML files."""
    skips, unreadable = [], []
    for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
        if not name.endswith(".xml"):
            continue
        program = os.path.splitext(name)[0]
        try:
            root = ElementTree.parse(os.path.join(folder, name)).getroot()
        except ElementTree.ParseError as error:
            unreadable.append(f"{name}: {error}")
            continue
        for case in root.iter("testcase"):
            skipped = case.find("skipped")
            if skipped is None and case.get("result") != "skipped":
                continue
            reason = (skipped.get("message") if skipped is not None else "") or ""
            # gtest puts the file and line in front of the message given to GTEST_SKIP
            reason = reason.split("\n", 1)[1] if reason.count("\n") and ":" in reason.split("\n", 1)[0] else reason
            skips.append((program, f"{case.get('classname')}.{case.get('name')}", reason.strip()))
    return skips, unreadable


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    preset, folder = sys.argv[1], sys.argv[2]
    allowed_path = sys.argv[3] if len(sys.argv) > 3 else os.path.join(os.path.dirname(__file__), "allowed-skips.txt")
    entries = [e for e in read_allowed(allowed_path) if fnmatch.fnmatchcase(preset, e["preset"])]
    skips, unreadable = read_skips(folder)

    unexpected = []
    for program, test, reason in skips:
        matching = [e for e in entries if fnmatch.fnmatchcase(test, e["test"])]
        for entry in matching:
            entry["used"] = True
        print(f"  skipped {'' if matching else '(NOT ALLOWED) '}{program}: {test}: {reason}")
        if not matching:
            unexpected.append(test)

    stale = [e for e in entries if not e["used"]]
    print(f"{preset}: {len(skips)} skipped test(s), {len(unexpected)} not on {os.path.basename(allowed_path)}")
    for entry in stale:
        print(f"  {os.path.basename(allowed_path)}:{entry['line']}: {entry['test']} did not skip on {preset} (take the entry out if it runs now)")
    for problem in unreadable:
        print(f"  unreadable result: {problem}")
    return 1 if unexpected or unreadable else 0


if __name__ == "__main__":
    sys.exit(main())
