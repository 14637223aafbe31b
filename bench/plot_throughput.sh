#!/usr/bin/env bash
# plot_throughput.sh BUILD_DIR [ROWS]
# Generates ROWS (default 100 000) typical analyses and times velmora-plot over them, grouped by setting, for
# each output format: reading and calculating, then drawing and writing (best of three runs, as the program's
# --verbose line reports them), the whole run, the peak memory and the file's size.
set -eu
build=${1:?usage: plot_throughput.sh BUILD_DIR [ROWS]}
rows=${2:-100000}
plot=$build/plotcli/velmora-plot
gen=$build/tests/cli/velmora_gen_rows
[ -x "$gen" ] || gen=$build/bench/velmora_gen_rows
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

"$gen" "$rows" 1 typical >"$dir/typical.csv"
echo "velmora-plot over $rows generated typical rows ($(du -h "$dir/typical.csv" | cut -f1)), --group setting"
printf '%-6s %12s %12s %10s %10s %12s\n' format "read+calc s" "draw+write s" "total s" "peak KB" "bytes"
for format in png svg pdf; do
  best=
  for _ in 1 2 3; do
    /usr/bin/time -f '%e %M' -o "$dir/time" "$plot" "$dir/typical.csv" --group setting --verbose \
      -o "$dir/out.$format" 2>"$dir/err"
    read -r total kb <"$dir/time"
    # "... read and calculated in 0.69 s, drawn and written in 0.42 s"
    read -r calc draw < <(sed -n 's/.*calculated in \([0-9.]*\) s, drawn and written in \([0-9.]*\) s/\1 \2/p' "$dir/err")
    if [ -z "$best" ] || awk -v a="$draw" -v b="$best" 'BEGIN { exit !(a < b) }'; then
      best=$draw bestcalc=$calc besttotal=$total bestkb=$kb
    fi
  done
  printf '%-6s %12s %12s %10s %10s %12s\n' "$format" "$bestcalc" "$best" "$besttotal" "$bestkb" \
    "$(stat -c %s "$dir/out.$format")"
done
