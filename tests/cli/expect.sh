#!/usr/bin/env bash
# expect.sh EXPECTED_EXIT EXPECTED_FILE|- STDERR_PATTERN|- -- COMMAND...
# Runs COMMAND, checks its exit status, compares its standard output byte for byte with EXPECTED_FILE (unless -)
# and its standard error with the extended regular expression STDERR_PATTERN (unless -).
set -u
want_rc=$1 want_out=$2 want_err=$3
shift 4
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
"$@" >"$out" 2>"$err"
rc=$?
status=0
if [ "$rc" != "$want_rc" ]; then
  echo "exit status $rc, expected $want_rc"; status=1
fi
if [ "$want_out" != "-" ] && ! cmp -s "$out" "$want_out"; then
  echo "standard output differs from $want_out:"; diff "$out" "$want_out" | head -20; status=1
fi
if [ "$want_err" != "-" ] && ! grep -Eq "$want_err" "$err"; then
  echo "standard error does not match /$want_err/:"; head -5 "$err"; status=1
fi
exit $status
