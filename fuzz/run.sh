#!/usr/bin/env bash
# run.sh HARNESS SEED_CORPUS SECONDS
# Runs a libFuzzer harness for SECONDS on a copy of the seed corpus (the committed corpus is left as it is).
# A crash, a sanitizer report or a leak fails the test; the input that caused it is kept in the build folder
# (fuzz-artifacts/) and printed in hex.
set -u
harness=$1 seeds=$2 seconds=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts=$(dirname "$harness")/fuzz-artifacts
mkdir -p "$artifacts"
"$harness" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$artifacts/$(basename "$harness")-" "$work" "$seeds" 2>"$work.log"
rc=$?
tail -25 "$work.log"
rm -f "$work.log"
exit $rc
