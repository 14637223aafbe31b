#!/usr/bin/env bash
# plot_groups_memory.sh BUILD_DIR [ROWS] [LIMIT_MB]
# Peak memory of velmora-plot grouping by a column of unique values: ROWS (default 1 000 000) generated typical
# analyses, each with a name of its own, drawn with --group name as SVG, PDF and PNG. Prints the maximum
# resident size, the time and the file's size of each, and exits 1 when one is above LIMIT_MB (default 100).
# A benchmark to run by hand, not a test: it takes a minute or two and a few hundred MB of disk.
set -eu
build=${1:?usage: plot_groups_memory.sh BUILD_DIR [ROWS] [LIMIT_MB]}
rows=${2:-1000000}
limit_mb=${3:-100}
plot=$build/plotcli/velmora-plot
gen=$build/tests/cli/velmora_gen_rows
[ -x "$gen" ] || gen=$build/bench/velmora_gen_rows
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# A name of its own for each row: the example rock's name and the row number.
"$gen" "$rows" 7 typical | awk -F, -v OFS=, 'NR == 1 { print; next } { $1 = $1 " " NR - 1; print }' \
  >"$dir/unique.csv"
echo "velmora-plot over $rows generated typical rows, each its own group ($(du -h "$dir/unique.csv" | cut -f1)), --group name"
printf '%-6s %10s %10s %12s\n' format "peak MB" "total s" "bytes"
status=0
for format in svg pdf png; do
  /usr/bin/time -f '%e %M' -o "$dir/time" "$plot" "$dir/unique.csv" --group name -o "$dir/out.$format" \
    2>"$dir/err" || { cat "$dir/err"; exit 1; }
  read -r total kb <"$dir/time"
  mb=$(( (kb + 1023) / 1024 ))
  printf '%-6s %10s %10s %12s\n' "$format" "$mb" "$total" "$(stat -c %s "$dir/out.$format")"
  [ "$mb" -le "$limit_mb" ] || { echo "  above $limit_mb MB"; status=1; }
done
exit $status
