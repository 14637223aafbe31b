#!/usr/bin/env bash
# jobs_identical.sh GEN_ROWS CLI ROWS
# Generates ROWS random analyses (typical rocks mixed with hostile cells) and checks that velmora-cli writes the
# same bytes with one worker as with several, in every output format and with the water options, and one record
# per row.
set -u
gen=$1 cli=$2 rows=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$gen" "$rows" 11 random >"$dir/in.csv" || { echo "generator failed"; exit 1; }
status=0
for opts in "--format jsonl" "--format csv" "--format results" "--format jsonl --auto-pressure --add-water" \
            "--format csv --alternate-norm --fe-separation --adjust-fe" "--format values" \
            "--format values-jsonl --fe-scheme middlemost --auto-pressure"; do
  # shellcheck disable=SC2086
  "$cli" $opts --jobs 1 "$dir/in.csv" >"$dir/one" || { echo "[$opts] --jobs 1 failed"; status=1; }
  for jobs in 2 3 8; do
    # shellcheck disable=SC2086
    "$cli" $opts --jobs $jobs "$dir/in.csv" >"$dir/many" || { echo "[$opts] --jobs $jobs failed"; status=1; }
    cmp -s "$dir/one" "$dir/many" || { echo "[$opts] --jobs $jobs differs from --jobs 1"; status=1; }
  done
  # standard input, as a pipe
  # shellcheck disable=SC2086
  cat "$dir/in.csv" | "$cli" $opts --jobs 2 - | cmp -s "$dir/one" - || { echo "[$opts] from a pipe differs"; status=1; }
done
records=$("$cli" --jobs 2 "$dir/in.csv" | grep -c '^{"row": ')
[ "$records" = "$rows" ] || { echo "$records records for $rows rows"; status=1; }
exit $status
