#!/usr/bin/env bash
# expect-exit.sh <expected code> <command...>: passes when the command ends with that code and,
# when EXPECT_FILE names one, that file exists afterwards.
expected=$1; shift
[ -z "${EXPECT_FILE:-}" ] || rm -f "$EXPECT_FILE"
"$@"
actual=$?
if [ "$actual" -ne "$expected" ]; then
  echo "expected exit code $expected, got $actual: $*" >&2
  exit 1
fi
if [ -n "${EXPECT_FILE:-}" ] && [ ! -f "$EXPECT_FILE" ]; then
  echo "expected the file $EXPECT_FILE" >&2
  exit 1
fi
