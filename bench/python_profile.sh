#!/usr/bin/env bash
# python_profile.sh BUILD_DIR [ROWS] [COLUMNS]
# Where one row of `velmora.calculate(frame, jobs=1)` goes: the instructions of each step per row, counted by
# callgrind over ROWS (default 20 000) generated typical rows held in a pandas DataFrame, only while the call
# runs (reading the CSV into the frame is not counted). COLUMNS, when given, is passed as columns= (a Python
# list, e.g. '["iugs_name", "tas_field_le_bas"]'). Run it with the interpreter the module was built for
# (PYTHON, default /usr/bin/python3). Needs valgrind.
set -eu
build=${1:?usage: python_profile.sh BUILD_DIR [ROWS] [COLUMNS]}
rows=${2:-20000}
columns=${3:-None}
python=${PYTHON:-/usr/bin/python3}
gen=$build/tests/cli/velmora_gen_rows
[ -x "$gen" ] || gen=$build/bench/velmora_gen_rows
command -v valgrind >/dev/null || { echo "python_profile.sh: valgrind is needed" >&2; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

"$gen" "$rows" 1 typical >"$dir/rows.csv"
cat >"$dir/run.py" <<EOF
import sys
sys.path.insert(0, sys.argv[1])
import pandas as pd
import velmora
frame = pd.read_csv(sys.argv[2])
columns = $columns
velmora.calculate(frame, jobs=1) if columns is None else velmora.calculate(frame, jobs=1, columns=columns)
EOF
valgrind --tool=callgrind --callgrind-out-file="$dir/cg" "$python" "$dir/run.py" "$build/python" "$dir/rows.csv" \
  >/dev/null 2>"$dir/vg"
callgrind_annotate --inclusive=yes --threshold=100 "$dir/cg" >"$dir/annotated" 2>/dev/null
inclusive() { grep -F -m1 -- "$1" "$dir/annotated" | sed 's/^ *\([0-9,]*\) .*/\1/' | tr -d , || true; }
# The call: the calling thread inside the native calculate (the frame's columns in, the result's blocks out)
# and the worker threads; the package's Python around it (options, the frame of the blocks) is not counted.
main=$(inclusive "python::(anonymous namespace)::calculate(")
workers=$(inclusive "python::(anonymous namespace)::work(")
total=$((main + workers))

# STEP|pattern of the function (inclusive count; the first line that matches)
steps=(
  "  the calculating thread: columns in, result out|python::(anonymous namespace)::calculate("
  "    reading the frame's columns|readColumn("
  "  a worker's rows|python::(anonymous namespace)::work("
  "    the 32-bit values as their decimal doubles|decimalDouble("
  "    reading: cells, columns, iron, LOI|readDatasetRow("
  "    calculation|RowCalculator::run("
  "      read step and preparation|Calculator::prepare("
  "      water saturation|Calculator::waterStep("
  "      molar composition|Calculator::molarStep("
  "      CIPW norm|Calculator::cipwNorm("
  "      expansion|CoefThermEx("
  "      densities|ComputeDensities("
  "      felsic ratios|ComputeFelsicRatios("
  "      Shand, name|NameRock("
  "      texture, liquidus, viscosities|FinalStretch("
  "        Bottinga-Weill viscosity|ViscBW("
  "        Shaw viscosity, residual melt|VisShawSub("
  "      calibration ranges|checkRanges("
  "    values record|fillValues("
  "      indices|oxideIndices("
  "    the block's writes|flushStage("
  "    text codes|TextTable::code("
)
echo "velmora.calculate(jobs=1$([ "$columns" = None ] || echo ", columns=$columns")):" \
  "$(awk -v t="$total" -v r="$rows" 'BEGIN { printf "%.0f", t / r }') instructions a row" \
  "($rows rows under callgrind, the whole call)"
printf '%-56s %12s %8s\n' step "instr./row" share
for step in "${steps[@]}"; do
  name=${step%%|*}
  pattern=${step#*|}
  count=$(inclusive "$pattern")
  if [ -z "$count" ]; then
    printf '%-56s %12s\n' "$name" "(inlined)"
    continue
  fi
  awk -v n="$name" -v c="$count" -v r="$rows" -v t="$total" \
    'BEGIN { printf "%-56s %12.0f %7.1f%%\n", n, c / r, 100 * c / t }'
done
[ -z "${KEEP:-}" ] || cp "$dir/annotated" "$KEEP"
