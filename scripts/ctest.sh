#!/bin/bash
# Runs ctest with the arguments given and then, for each test that did not run, the reason its
# output gave: ctest's console says only "Skipped", its log the rest. ctest's exit status.
#
# Usage: ctest.sh BUILD_DIR CTEST_ARG...
#   CTEST  the ctest to run (default ctest)
set -uo pipefail

build=$1
shift
out=$(mktemp)
trap 'rm -f "$out"' EXIT
# The list of tests that did not run is on standard error with some ctest versions.
"${CTEST:-ctest}" "$@" 2>&1 | tee "$out"
status=${PIPESTATUS[0]}

log=$build/Testing/Temporary/LastTest.log
skipped=$(sed -nE 's/^[[:space:]]+[0-9]+ - (.+) \(Skipped\)$/\1/p' "$out")
[ -z "$skipped" ] || echo "Why they did not run:"
while IFS= read -r name; do
    [ -n "$name" ] || continue
    # The test's output in the log: between its "Output:" line and "<end of output>".
    reason=$(awk -v name="$name" '
        $0 ~ "^[0-9]+/[0-9]+ Test: " && substr($0, index($0, ": ") + 2) == name { mine = 1; next }
        mine && /^<end of output>$/ { exit }
        mine && /^Output:$/ { getline; take = 1; next }
        take { print }' "$log" | tail -n 3)
    echo "	$name: ${reason:-(it printed no reason)}"
done <<<"$skipped"
exit "$status"
