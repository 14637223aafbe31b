#!/usr/bin/env bash
# values_documented.sh CLI PAGE: every column of the values format is named in the page that documents it.
set -u
cli=$1 page=$2
status=0
for column in $("$cli" --examples --format values | head -n 1 | tr -d '\r' | tr ',' ' '); do
  grep -q "\`$column\`" "$page" || { echo "column $column is not documented in $(basename "$page")"; status=1; }
done
exit $status
