#!/usr/bin/env bash
# Fails when a C++ file under src, tests, tools or bench differs from what the pinned formatter
# makes of it (.clang-format); prints each such file. Fix with: check-format.sh --fix
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"

# one formatter version: others move braces and lambdas differently
formatter=clang-format-14
command -v "$formatter" >/dev/null || { echo "$formatter is missing (scripts/setup.sh installs it)"; exit 1; }

mapfile -t files < <(find src tests tools bench -type f \( -name '*.cpp' -o -name '*.h' \) | sort)

if [ "${1:-}" = "--fix" ]; then
  "$formatter" -i "${files[@]}"
  exit 0
fi

# the formatter names each file and line it would change
if ! report=$("$formatter" --dry-run -Werror "${files[@]}" 2>&1); then
  grep -o '^[^: ]*:[0-9]*' <<<"$report" | sort -t: -k1,1 -u | sed 's/$/: not formatted/'
  echo "not formatted: run tests/layers/check-format.sh --fix"
  exit 1
fi
echo "${#files[@]} files formatted"
