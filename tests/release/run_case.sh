#!/usr/bin/env bash
# Runs one case of a release test script natively: the function test_CASE
# of SCRIPT, in a work folder of its own. Fails when a check failed.
# Usage: run_case.sh SCRIPT CASE
set -u
. "$(dirname "$0")/lib.sh"
. "$1"
"test_$2"
if [ "$failures" -ne 0 ]; then
    echo "$2: $failures check(s) failed" >&2
    exit 1
fi
echo "$2: passed"
