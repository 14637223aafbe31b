#!/usr/bin/env bash
# robustness.sh CLI CASES_DIR
# Hostile but well-formed input gives one record per row; malformed input gives exit 2 with the line, after
# the records of the rows before it. Every case runs with one and with two workers.
set -u
cli=$1 cases=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

# run NAME EXPECTED_EXIT ARGS... : output in $dir/NAME.out (the same for --jobs 1 and 2), errors in .err
run() {
  local name=$1 want=$2
  shift 2
  "$cli" --jobs 1 "$@" >"$dir/$name.out" 2>"$dir/$name.err"
  local rc=$?
  [ "$rc" = "$want" ] || fail "$name: exit $rc, expected $want ($(head -c 200 "$dir/$name.err"))"
  "$cli" --jobs 2 "$@" >"$dir/$name.out2" 2>/dev/null
  cmp -s "$dir/$name.out" "$dir/$name.out2" || fail "$name: --jobs 2 differs"
}
records() { grep -c '^{"row": ' "$1"; }

header=$(head -1 "$cases/basalt.csv") row=$(tail -1 "$cases/basalt.csv")
clean=$dir/clean.csv
printf '%s\n%s\n%s\n' "$header" "$row" "$row" >"$clean"
# Byte-order mark, CR LF line ends, blank lines (also with CR LF) and no final line end read like the clean file.
printf '\xef\xbb\xbf\r\n%s\r\n\r\n%s\n\n%s' "$header" "$row" "$row" >"$dir/dos.csv"
run clean 0 "$clean"
run dos 0 "$dir/dos.csv"
cmp -s "$dir/clean.out" "$dir/dos.out" || fail "BOM/CRLF/blank lines/no final newline changed the output"
# Old Mac line ends (CR alone).
tr '\n' '\r' <"$clean" >"$dir/cr.csv"
run cr 0 "$dir/cr.csv"
cmp -s "$dir/clean.out" "$dir/cr.out" || fail "CR line ends changed the output"

# Junk cells (60 generated rows, some names with line breaks): each row gives a record.
run junk 0 "$cases/junk.csv"
[ "$(records "$dir/junk.out")" = 60 ] || fail "junk: $(records "$dir/junk.out") records for 60 rows"

# Cells of 1 MB (a name, a digit string in SiO2, text in a quoted cell with commas and line breaks) and a NUL.
big=$(head -c 1000000 /dev/zero | tr '\0' '7')
{
  echo "name,SiO2,Al2O3,CaO,Na2O"
  echo "\"$big\",50,15,10,3"
  echo "x,$big,15,10,3"
  printf 'y,50,"%s\n,%s",10,3\n' "${big:0:500000}" "${big:0:500000}"
  printf 'nul\0byte,50,15,10,3\n'
} >"$dir/big.csv"
run big 0 "$dir/big.csv"
[ "$(records "$dir/big.out")" = 4 ] || fail "big cells: $(records "$dir/big.out") records for 4 rows"
[ "$(head -1 "$dir/big.out" | cut -d'"' -f6 | tr -d '\n' | wc -c)" = 1000000 ] ||
  fail "big cells: the 1 MB name is not echoed whole"
grep -q '"name": "nul\\u0000byte"' "$dir/big.out" || fail "NUL byte not kept in the name"
run bigcsv 0 --format csv "$dir/big.csv"
[ "$(grep -c '^\(x\|y\|"nul\)' "$dir/bigcsv.out")" -ge 1 ] || fail "big cells: csv output lost rows"

# Empty input: no records (csv: the header alone); a header alone: the same.
: >"$dir/empty.csv"
run empty 0 "$dir/empty.csv"
[ ! -s "$dir/empty.out" ] || fail "empty input gave output"
run emptycsv 0 --format csv "$dir/empty.csv"
[ "$(grep -c '' "$dir/emptycsv.out")" = 1 ] || fail "empty input, csv: not the header alone"
head -1 "$clean" >"$dir/header.csv"
run header 0 "$dir/header.csv"
[ ! -s "$dir/header.out" ] || fail "header alone gave records"

# Malformed rows after good ones: the good rows are written, then exit 2 naming the line.
{ cat "$clean"; echo '"Bad"x,1,2'; echo "$row"; } >"$dir/late.csv"
run late 2 "$dir/late.csv"
[ "$(records "$dir/late.out")" = 2 ] || fail "late error: $(records "$dir/late.out") records before it, expected 2"
grep -q 'line 4: text after a closing quote' "$dir/late.err" || fail "late error: $(cat "$dir/late.err")"
{ cat "$clean"; printf 'a,"multi\nline",3\n'; echo "$row"; } >"$dir/count.csv"
run count 2 "$dir/count.csv"
grep -q 'line 4: row has 3 cells' "$dir/count.err" || fail "cell count: $(cat "$dir/count.err")"
{ cat "$clean"; printf '"open,1,2\n'; echo "$row"; } >"$dir/open.csv"
run open 2 "$dir/open.csv"
[ "$(records "$dir/open.out")" = 2 ] || fail "unterminated: the rows before it are missing"
grep -q 'line 4: unterminated quoted field' "$dir/open.err" || fail "unterminated: $(cat "$dir/open.err")"
run jobs0 2 --jobs 0 "$clean"
exit $status
