#!/usr/bin/env bash
# cli_throughput.sh BUILD_DIR [ROWS] [BIG_ROWS]
# Generates ROWS (default 100 000) typical analyses and times velmora-cli over them: rows per second for every
# format with one worker and with every core (best of three runs), and the peak memory;
# then the peak memory over BIG_ROWS (default 1 000 000) rows mixed with hostile cells, to show that it stays flat.
# With INSTRUCTIONS=1 (and valgrind installed), first the instructions a row of each format under callgrind over
# 20 000 of the rows (at most), one worker: the whole, the reading (the CSV scan and the cells' reading) and the writing
# (the record writer) apart. Counts, unlike seconds, do not move with the load of a shared machine.
# With PEER_RATE=R (rows per second of another program over the same rows, measured in the same run: the
# vectorised CIPW norm of pyrolite, say), each rate is also given as a multiple of R.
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

if [ "${INSTRUCTIONS:-0}" = 1 ] && command -v valgrind >/dev/null; then
  head -20001 "$dir/typical.csv" >"$dir/counted.csv"
  counted=$(($(wc -l <"$dir/counted.csv") - 1))
  echo "instructions a row (callgrind, $counted rows, --jobs 1)"
  printf '%-13s %10s %10s %10s\n' format total reading writing
  for format in values values-jsonl jsonl csv results; do
    valgrind --tool=callgrind --callgrind-out-file="$dir/cg" "$cli" --format "$format" --jobs 1 \
      "$dir/counted.csv" >/dev/null 2>&1
    callgrind_annotate --inclusive=yes "$dir/cg" 2>/dev/null | awk -v format="$format" -v rows="$counted" '
      function count() { n = $1; gsub(",", "", n); return n }
      /PROGRAM TOTALS/ { total = count() }
      /CsvRun::fill\(|cli::readDatasetRow\(|cli::toRowInput\(/ { reading += count() }
      /cli::append(ValuesCsv|ValuesJson|Json|Csv)Record\(|velmora::writeResultsFile/ { writing += count() }
      END { printf "%-13s %10.0f %10.0f %10.0f\n", format, total / rows, reading / rows, writing / rows }'
  done
fi

peer=${PEER_RATE:-}
echo "velmora-cli over $rows generated typical rows ($(du -h "$dir/typical.csv" | cut -f1)), $cores cores"
printf '%-13s %-6s %10s %12s %10s %8s\n' format jobs seconds rows/s "peak KB" "x peer"
for format in values values-jsonl jsonl csv results; do
  for jobs in 1 "$cores"; do
    # the best of three runs: the machine may be shared
    seconds=
    for _ in 1 2 3; do
      /usr/bin/time -f '%e %M' -o "$dir/time" "$cli" --format "$format" --jobs "$jobs" "$dir/typical.csv" >/dev/null
      read -r s kb <"$dir/time"
      if [ -z "$seconds" ] || awk -v a="$s" -v b="$seconds" 'BEGIN { exit !(a < b) }'; then seconds=$s; fi
    done
    rate=$(awk -v r="$rows" -v s="$seconds" 'BEGIN { print (s > 0 ? r / s : 0) }')
    ratio=$([ -n "$peer" ] && awk -v a="$rate" -v p="$peer" 'BEGIN { printf "%.1f", a / p }' || echo -)
    printf '%-13s %-6s %10s %12.0f %10s %8s\n' "$format" "$jobs" "$seconds" "$rate" "$kb" "$ratio"
  done
done

"$gen" "$big" 2 random >"$dir/big.csv"
/usr/bin/time -f '%e %M' -o "$dir/time" "$cli" --jobs "$cores" "$dir/big.csv" >/dev/null
read -r seconds kb <"$dir/time"
echo "$big rows with hostile cells ($(du -h "$dir/big.csv" | cut -f1)), jsonl, --jobs $cores: $seconds s, peak $kb KB"
