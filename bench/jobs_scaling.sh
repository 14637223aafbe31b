#!/usr/bin/env bash
# jobs_scaling.sh BUILD_DIR [ROWS] [FORMAT] [ROUNDS]
# How far `velmora-cli --jobs N` (N = every core) gets beyond one worker, against what the machine itself gives
# two independent programs: ROWS (default 200 000) generated typical rows, in FORMAT (default values), timed
#   one     --jobs 1 over all the rows;
#   apart   N programs side by side, --jobs 1 each, over 1/N of the rows each: the machine's own ceiling for N
#           cores (shared caches, memory bandwidth, a host that shares its cores with other machines);
#   jobs    --jobs N over all the rows: one reader, N workers that calculate and write in input order.
# The three are run in turn ROUNDS times (default 5), so that a change in the host's load touches all of them,
# and each is the best of its rounds. `jobs / one` is the scaling; `jobs / apart` how much of the machine's own
# ceiling the pipeline reaches (1.00: the reader and the writer cost the workers nothing).
set -eu
build=${1:?usage: jobs_scaling.sh BUILD_DIR [ROWS] [FORMAT] [ROUNDS]}
rows=${2:-200000}
format=${3:-values}
rounds=${4:-5}
cli=$build/cli/velmora-cli
gen=$build/tests/cli/velmora_gen_rows
[ -x "$gen" ] || gen=$build/bench/velmora_gen_rows
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cores=$(nproc)

"$gen" "$rows" 1 typical >"$dir/all.csv"
# N parts of the same rows, each with the header
header=$(head -n 1 "$dir/all.csv")
tail -n +2 "$dir/all.csv" >"$dir/body"
split -n "l/$cores" -d "$dir/body" "$dir/part."
rm "$dir/body"
for p in "$dir"/part.*; do
  { echo "$header"; cat "$p"; } >"$p.csv"
  rm "$p"
done

now() { date +%s.%N; }
best_one= best_apart= best_jobs=
keep_best() {  # keep_best VAR SECONDS
  local current=${!1}
  if [ -z "$current" ] || awk -v a="$2" -v b="$current" 'BEGIN { exit !(a < b) }'; then printf -v "$1" '%s' "$2"; fi
}
for _ in $(seq "$rounds"); do
  t0=$(now)
  "$cli" --format "$format" --jobs 1 "$dir/all.csv" >/dev/null
  t1=$(now)
  for p in "$dir"/part.*.csv; do "$cli" --format "$format" --jobs 1 "$p" >/dev/null & done
  wait
  t2=$(now)
  "$cli" --format "$format" --jobs "$cores" "$dir/all.csv" >/dev/null
  t3=$(now)
  keep_best best_one "$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')"
  keep_best best_apart "$(awk -v a="$t1" -v b="$t2" 'BEGIN { print b - a }')"
  keep_best best_jobs "$(awk -v a="$t2" -v b="$t3" 'BEGIN { print b - a }')"
done

echo "velmora-cli --format $format over $rows generated typical rows, $cores cores, best of $rounds rounds"
printf '%-44s %8s %10s\n' run seconds rows/s
rate() { awk -v r="$rows" -v s="$1" 'BEGIN { printf "%.0f", (s > 0 ? r / s : 0) }'; }
printf '%-44s %8.3f %10s\n' "one: --jobs 1" "$best_one" "$(rate "$best_one")"
printf '%-44s %8.3f %10s\n' "apart: $cores programs side by side, --jobs 1 each" "$best_apart" "$(rate "$best_apart")"
printf '%-44s %8.3f %10s\n' "jobs: --jobs $cores" "$best_jobs" "$(rate "$best_jobs")"
awk -v o="$best_one" -v a="$best_apart" -v j="$best_jobs" -v n="$cores" 'BEGIN {
  printf "scaling jobs / one %.2f (the machine itself: apart / one %.2f of %d); jobs / apart %.2f\n", o / j, o / a, n, a / j }'
