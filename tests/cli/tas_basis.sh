#!/usr/bin/env bash
# tas_basis.sh CLI INPUT: with --tas-basis as-analysed the values record's TAS point is the window's own; by
# default it is the volatile-free point, and the window's stays beside it.
set -u
cli=$1 input=$2
column() {  # column NAME < values CSV: the cells of the column, one a line
  awk -F, -v name="$1" 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == name) c = i; next } { print $c }' | tr -d '\r'
}
status=0
window=$("$cli" --format values "$input" | column window_tas_SiO2_wt_pct)
free=$("$cli" --format values "$input" | column tas_SiO2_wt_pct)
analysed=$("$cli" --format values --tas-basis=as-analysed "$input" | column tas_SiO2_wt_pct)
[ -n "$window" ] || { echo "no window point"; status=1; }
[ "$analysed" = "$window" ] || { echo "as-analysed point $analysed is not the window's $window"; status=1; }
[ "$free" != "$window" ] || { echo "the volatile-free point is the window's ($free)"; status=1; }
exit $status
