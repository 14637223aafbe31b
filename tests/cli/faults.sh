#!/usr/bin/env bash
# faults.sh GEN_ROWS CLI CASES_DIR
# Input that cannot be read, rows beyond the reader's bounds, outputs that cannot be written, hostile names and
# cells: each ends in a clear message and the documented exit status, never a crash or a partial run reported
# as success; every output is valid UTF-8.
set -u
gen=$1 cli=$2 cases=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }
utf8() { iconv -f UTF-8 -t UTF-8 "$1" >/dev/null 2>&1; }

# expect NAME EXIT ERR_PATTERN COMMAND... : runs COMMAND (output in $dir/NAME.out, errors in .err)
expect() {
  local name=$1 want=$2 pattern=$3
  shift 3
  "$@" >"$dir/$name.out" 2>"$dir/$name.err"
  local rc=$?
  [ "$rc" = "$want" ] || fail "$name: exit $rc, expected $want ($(head -c 300 "$dir/$name.err"))"
  [ -z "$pattern" ] || grep -Eq "$pattern" "$dir/$name.err" || fail "$name: stderr '$(head -c 300 "$dir/$name.err")'"
}

header=$(head -1 "$cases/basalt.csv") row=$(tail -1 "$cases/basalt.csv")

# Unreadable input: a directory (also named like a results file), a closed standard input.
mkdir "$dir/rocks.csv" "$dir/saved.txt"
expect dir 2 'rocks.csv: line 1: cannot read the input: Is a directory' "$cli" "$dir/rocks.csv"
expect stdin_dir 2 'cannot read the input: Is a directory' "$cli" - <"$dir/rocks.csv"
expect stdin_closed 2 'cannot read the input: Bad file descriptor' "$cli" <&-
expect results_dir 2 'saved.txt: cannot read the input: Is a directory' "$cli" --format results "$dir/saved.txt"
[ ! -s "$dir/results_dir.out" ] || fail "results_dir: output written"

# A results file that never ends (a link to /dev/zero) or whose lines are far too long is refused at once.
ln -s /dev/zero "$dir/zero.txt"
expect results_zero 2 'zero.txt: line 1 is longer than 1048576 characters' "$cli" --format results "$dir/zero.txt"
{ printf 'VELMORA Results: x\r\n\r\n\r\n\r\n\r\n  SiO2          50.060'; head -c 3000000 /dev/zero | tr '\0' ' '; } \
  >"$dir/long.txt"
expect results_long 2 'line 6 is longer' "$cli" --format results "$dir/long.txt"

# Bounds of a cell, a line and the cells of a row: exit 2 with the line, after the rows before it.
cell=$(head -c 1048577 /dev/zero | tr '\0' '7')
fine=$(head -c 1048576 /dev/zero | tr '\0' '7')
printf '%s\n%s\n%s,50\n' "name,SiO2" "ok,50" "$fine" >"$dir/fine.csv"
expect cell_at_limit 0 '' "$cli" "$dir/fine.csv"
printf '%s\n%s\n%s,50\n' "name,SiO2" "ok,50" "$cell" >"$dir/cell.csv"
expect cell_long 2 'line 3: cell longer than 1048576 bytes' "$cli" "$dir/cell.csv"
[ "$(grep -c '^{"row": ' "$dir/cell_long.out")" = 1 ] || fail "cell_long: the row before it is missing"
printf '"%s"\n' "$cell" >"$dir/quoted.csv"
expect cell_long_quoted 2 'line 1: cell longer' "$cli" "$dir/quoted.csv"
{ echo "name,SiO2,TiO2,Al2O3,FeO"; echo "$fine,$fine,$fine,$fine,$fine"; } >"$dir/line.csv"
expect line_long 2 'line 2: line longer than 4194304 bytes' "$cli" "$dir/line.csv"
{ echo "name"; head -c 5000 /dev/zero | tr '\0' ','; echo; } >"$dir/cells.csv"
expect many_cells 2 'line 2: row has more than 1024 cells' "$cli" "$dir/cells.csv"
# Memory stays bounded whatever the length of a cell: 100 MB in one cell, from a pipe.
{ echo "name"; head -c 100000000 /dev/zero | tr '\0' 'a'; } |
  /usr/bin/time -f '%M' -o "$dir/rss" "$cli" --jobs 2 >/dev/null 2>"$dir/huge.err"
grep -q 'line 2: cell longer' "$dir/huge.err" || fail "100 MB cell: $(head -c 300 "$dir/huge.err")"
[ "$(tail -1 "$dir/rss")" -lt 60000 ] || fail "100 MB cell: $(tail -1 "$dir/rss") kB resident"

# A full disk: the first failed write stops the run (the generator of 100 000 rows is cut off by a closed
# pipe), with the real reason whatever the number of workers.
for jobs in 1 2; do
  "$gen" 100000 3 typical 2>/dev/null | "$cli" --jobs $jobs >/dev/full 2>"$dir/full.err"
  rcs=("${PIPESTATUS[@]}")
  [ "${rcs[1]}" = 3 ] || fail "full disk, --jobs $jobs: exit ${rcs[1]}"
  [ "${rcs[0]}" != 0 ] || fail "full disk, --jobs $jobs: the whole input was read"
  grep -q 'cannot write the output: No space left on device' "$dir/full.err" ||
    fail "full disk, --jobs $jobs: $(head -c 300 "$dir/full.err")"
done
for fmt in results jsonl; do
  expect "full_$fmt" 3 'No space left on device' sh -c '"$1" --format '$fmt' --examples >/dev/full' - "$cli"
done
# A closed pipe is a failed write too: exit 3, as documented, not death by SIGPIPE.
"$gen" 20000 3 typical | "$cli" --jobs 2 2>"$dir/pipe.err" | head -c 100 >/dev/null
rcs=("${PIPESTATUS[@]}")
[ "${rcs[1]}" = 3 ] || fail "closed pipe: exit ${rcs[1]}"
grep -q 'Broken pipe' "$dir/pipe.err" || fail "closed pipe: $(head -c 300 "$dir/pipe.err")"

# Cells quoted in messages: at most 40 characters, control characters escaped.
long=$(head -c 100000 /dev/zero | tr '\0' 'x')
printf 'name,setting\nx,\x1b[2J\x1b]0;title\x07%s\n' "$long" >"$dir/esc.csv"
expect quoted_setting 2 "line 2: setting must be plutonic or volcanic, not '\\\\x1b\\[2J\\\\x1b\\]0;titl" "$cli" "$dir/esc.csv"
printf '%s,a\xff\r\n' "$long" | head -c 2000 >"$dir/col.csv"
printf '\n1\n' >>"$dir/col.csv"
expect quoted_column 2 "unknown column 'x{40}…'" "$cli" "$dir/col.csv"
for f in quoted_setting quoted_column; do
  # The message line itself (an unknown column adds a line on the values format after it).
  [ "$(head -1 "$dir/$f.err" | wc -c)" -lt 200 ] || fail "$f: message of $(head -1 "$dir/$f.err" | wc -c) bytes"
  [ "$(wc -l <"$dir/$f.err")" -le 2 ] || fail "$f: $(wc -l <"$dir/$f.err") lines"
  ! grep -q $'\x1b' "$dir/$f.err" || fail "$f: an escape character reached standard error"
  utf8 "$dir/$f.err" || fail "$f: message not UTF-8"
done

# Every output is valid UTF-8: a row whose calculation overflows before its fields are tidied, stray bytes
# in the generated rows, a Latin-1 file name.
printf 'SiO2,Al2O3,T,P\n3e38,3e38,\xff\xfe junk,\xe9\n' >"$dir/early.csv"
"$gen" 2000 5 random >"$dir/random.csv"
for fmt in results jsonl csv; do
  for input in early random; do
    "$cli" --format $fmt --file-name $'caf\xe9.txt' "$dir/$input.csv" >"$dir/$input.$fmt" 2>/dev/null
    utf8 "$dir/$input.$fmt" || fail "$input, --format $fmt: output not UTF-8"
  done
done

# Names that only look like UTF-8 (a surrogate, overlong forms, a code point beyond U+10FFFF) are taken as
# Latin-1 like any stray byte: each output decodes as strict UTF-8 (Python's decoder), every JSON line parses.
{
  printf '%s\n' "$header"
  for bad in '\xed\xa0\x80' '\xe0\x80\x80' '\xf0\x80\x80\x80' '\xf4\x90\x80\x80' '\xc0\xaf'; do
    printf "rock $bad%s\n" "${row#Basalt}"
  done
} >"$dir/lookalike-in.csv"
for fmt in jsonl csv results values values-jsonl; do
  "$cli" --format $fmt "$dir/lookalike-in.csv" >"$dir/lookalike.$fmt"
  utf8 "$dir/lookalike.$fmt" || fail "lookalike UTF-8 names, --format $fmt: output not UTF-8"
  if command -v python3 >/dev/null; then
    python3 -c 'import json, sys
text = open(sys.argv[1], "rb").read().decode("utf-8")
if sys.argv[2].endswith("jsonl"):
    names = [json.loads(line)["name"] for line in text.splitlines()]
    assert names[0] == "rock \u00ed\u00a0\u0080" and len(names) == 5, names
' "$dir/lookalike.$fmt" $fmt || fail "lookalike UTF-8 names, --format $fmt: not strict UTF-8 or JSON"
  fi
done

# A file name with line breaks: 46 lines, and the file reads back to the same analysis.
printf '%s\n%s\n' "$header" "$row" >"$dir/basalt.csv"
name=$'two\nlines\r\n.txt'
"$cli" --format results --file-name "$name" "$dir/basalt.csv" >"$dir/named.txt"
[ "$(grep -c $'\r$' "$dir/named.txt")" = 46 ] || fail "name with line breaks: not 46 lines"
"$cli" --format results --setting volcanic --file-name "$name" "$dir/named.txt" >"$dir/reread.txt"
cmp -s "$dir/named.txt" "$dir/reread.txt" || fail "name with line breaks: the file does not read back the same"
exit $status
