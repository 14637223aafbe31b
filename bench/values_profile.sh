#!/usr/bin/env bash
# values_profile.sh BUILD_DIR [ROWS] [FORMAT]
# Where one row of `velmora-cli --format values` (or FORMAT) goes: the instructions of each step per row, counted
# by callgrind over ROWS (default 20 000) generated typical rows with one worker, and the same shares of the
# row's time measured without callgrind (best of three runs over five times as many rows). Instruction counts do
# not depend on the machine's load; the times do (see the README). Needs valgrind.
set -eu
build=${1:?usage: values_profile.sh BUILD_DIR [ROWS] [FORMAT]}
rows=${2:-20000}
format=${3:-values}
cli=$build/cli/velmora-cli
gen=$build/tests/cli/velmora_gen_rows
[ -x "$gen" ] || gen=$build/bench/velmora_gen_rows
command -v valgrind >/dev/null || { echo "values_profile.sh: valgrind is needed" >&2; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

"$gen" "$rows" 1 typical >"$dir/rows.csv"
"$gen" $((rows * 5)) 2 typical >"$dir/timed.csv"
best=
for _ in 1 2 3; do
  /usr/bin/time -f '%U' -o "$dir/time" "$cli" --format "$format" --jobs 1 "$dir/timed.csv" >/dev/null
  s=$(cat "$dir/time")
  if [ -z "$best" ] || awk -v a="$s" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$s; fi
done
valgrind --tool=callgrind --callgrind-out-file="$dir/cg" "$cli" --format "$format" --jobs 1 "$dir/rows.csv" \
  >/dev/null 2>"$dir/vg"
callgrind_annotate --inclusive=yes --threshold=100 "$dir/cg" >"$dir/annotated" 2>/dev/null
total=$(sed -n 's/^ *\([0-9,]*\) .*PROGRAM TOTALS.*/\1/p' "$dir/annotated" | tr -d ,)

# STEP|pattern of the function (inclusive count; the first line that matches)
steps=(
  "the whole row|runCsv("
  "  reading: the CSV scan|CsvReader::next("
  "  reading: cells, columns, iron, LOI|readDatasetRow("
  "  calculation|RowCalculator::run("
  "    read step and preparation|Calculator::prepare("
  "    water saturation|Calculator::waterStep("
  "    molar composition|Calculator::molarStep("
  "    partial molar volumes|ComputePartialMolarVolumes("
  "    CIPW norm|Calculator::cipwNorm("
  "    expansion|CoefThermEx("
  "    densities|ComputeDensities("
  "    felsic ratios|ComputeFelsicRatios("
  "    Shand, name|NameRock("
  "    texture, liquidus, viscosities|FinalStretch("
  "      Bottinga-Weill viscosity|ViscBW("
  "      Shaw viscosity|VisShawSub("
  "      liquidus|Liquidus("
  "  values record (TAS point, fields, IUGS name)|fillValues("
  "  writing the record|appendValues"
)
per_row_us=$(awk -v s="$best" -v r="$((rows * 5))" 'BEGIN { print s * 1e6 / r }')
echo "velmora-cli --format $format --jobs 1: $(awk -v t="$per_row_us" 'BEGIN { printf "%.2f", t }') us of CPU a row" \
  "($((rows * 5)) rows, best of 3), $(awk -v t="$total" -v r="$rows" 'BEGIN { printf "%.0f", t / r }')" \
  "instructions a row ($rows rows under callgrind)"
printf '%-48s %14s %8s %8s\n' step "instr./row" share "us/row"
for step in "${steps[@]}"; do
  name=${step%%|*}
  pattern=${step#*|}
  count=$(grep -F -m1 -- "$pattern" "$dir/annotated" | sed 's/^ *\([0-9,]*\) .*/\1/' | tr -d , || true)
  if [ -z "$count" ]; then
    printf '%-48s %14s\n' "$name" "(inlined)"
    continue
  fi
  awk -v n="$name" -v c="$count" -v r="$rows" -v t="$total" -v u="$per_row_us" \
    'BEGIN { printf "%-48s %14.0f %7.1f%% %8.2f\n", n, c / r, 100 * c / t, u * c / t }'
done
