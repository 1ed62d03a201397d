#!/usr/bin/env bash
# Runs ctest with the given arguments in a temporary folder of its own and fails when the tests
# leave anything in it: every test removes what it made, and every test program its run folder,
# passed or failed. What is left is listed; the folder goes afterwards either way.
set -uo pipefail
base=${TMPDIR:-/tmp}
tmp=$(mktemp -d "$base/vq-ctest-XXXXXX") || exit 1
trap 'rm -rf "$tmp"' EXIT
TMPDIR=$tmp ctest "$@"
status=$?
left=$(find "$tmp" -mindepth 1 -maxdepth 1 | wc -l)
if [ "$left" -gt 0 ]; then
  echo "error: the tests left $left entries in their temporary folder:" >&2
  find "$tmp" -mindepth 1 -maxdepth 4 | sed "s|^$tmp/|  |" | sort | head -100 >&2
  [ "$status" -eq 0 ] && status=1
fi
exit "$status"
