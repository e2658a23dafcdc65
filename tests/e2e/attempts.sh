#!/usr/bin/env bash
# Runs one end-to-end script (how CTest calls them):
#   bash attempts.sh <script> <path-to-Orvelle> <build-dir>
# With ORVELLE_E2E_ATTEMPTS=2 (scripts/test sets it for the slow sanitizer builds) a script
# that failed gets one more run, unless its output holds a sanitizer report: those always
# fail. Both runs' output is kept in the test log.
set -uo pipefail

script="${1:?usage: attempts.sh <script> <Orvelle binary> <build dir>}"
shift
attempts="${ORVELLE_E2E_ATTEMPTS:-1}"
report='sanitizer report|(ERROR|WARNING): [A-Za-z]+Sanitizer|SUMMARY: [A-Za-z]+Sanitizer|runtime error: |JUCE Assertion failure'

output="$(mktemp)"
trap 'rm -f "$output"' EXIT

for ((attempt = 1; ; attempt++)); do
  bash "$script" "$@" 2>&1 | tee "$output"
  status=${PIPESTATUS[0]}
  [ "$status" -eq 0 ] && exit 0
  grep -qE "$report" "$output" && exit "$status"
  [ "$attempt" -lt "$attempts" ] || exit "$status"
  echo "=== $(basename "$script") failed (status $status) without a sanitizer report: once more"
done
