#!/usr/bin/env bash
# cli_throughput.sh BUILD_DIR [ROWS] [BIG_ROWS]
# Generates ROWS (default 100 000) typical analyses and times velmora-cli over them: rows per second for every
# format with one worker and with every core (best of three runs), and the peak memory;
# then the peak memory over BIG_ROWS (default 1 000 000) rows mixed with hostile cells, to show that it stays flat.
set -eu
build=${1:?usage: cli_throughput.sh BUILD_DIR [ROWS] [BIG_ROWS]}
rows=${2:-100000}
big=${3:-1000000}
cli=$build/cli/velmora-cli
gen=$build/tests/cli/velmora_gen_rows
[ -x "$gen" ] || gen=$build/bench/velmora_gen_rows
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cores=$(nproc)

"$gen" "$rows" 1 typical >"$dir/typical.csv"
echo "velmora-cli over $rows generated typical rows ($(du -h "$dir/typical.csv" | cut -f1)), $cores cores"
printf '%-13s %-6s %10s %12s %10s\n' format jobs seconds rows/s "peak KB"
for format in values values-jsonl jsonl csv results; do
  for jobs in 1 "$cores"; do
    # the best of three runs: the machine may be shared
    seconds=
    for _ in 1 2 3; do
      /usr/bin/time -f '%e %M' -o "$dir/time" "$cli" --format "$format" --jobs "$jobs" "$dir/typical.csv" >/dev/null
      read -r s kb <"$dir/time"
      if [ -z "$seconds" ] || awk -v a="$s" -v b="$seconds" 'BEGIN { exit !(a < b) }'; then seconds=$s; fi
    done
    printf '%-13s %-6s %10s %12.0f %10s\n' "$format" "$jobs" "$seconds" "$(awk -v r="$rows" -v s="$seconds" 'BEGIN { print (s > 0 ? r / s : 0) }')" "$kb"
  done
done

"$gen" "$big" 2 random >"$dir/big.csv"
/usr/bin/time -f '%e %M' -o "$dir/time" "$cli" --jobs "$cores" "$dir/big.csv" >/dev/null
read -r seconds kb <"$dir/time"
echo "$big rows with hostile cells ($(du -h "$dir/big.csv" | cut -f1)), jsonl, --jobs $cores: $seconds s, peak $kb KB"
