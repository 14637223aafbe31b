#!/usr/bin/env bash
# What --help says is what the program does: every option it lists is taken (with a value of the kind it
# names), every format is written, every input column spelling is read, the exit statuses are the ones it
# gives; the manual page lists the same options, and the bash completion offers them and their values.
#
# usage: help_test.sh PROGRAM MANUAL_PAGE COMPLETION_SCRIPT
set -uo pipefail

program=$1
manual=$2
completion=$3
name=$(basename "$program")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

help=$("$program" --help) || { echo "FAIL: $name --help failed" >&2; exit 1; }
# The entries of one section of the help: "term<TAB>description" per entry.
section() {
  awk -v want="$1:" '
    /^[A-Z][A-Za-z ]*:$/ { inside = ($0 == want); next }
    /^$/ { next }
    inside && /^  [^ ]/ { sub(/^  /, ""); split($0, parts, /  +/); print parts[1] }
  ' <<<"$help"
}
for s in Options "Input columns" Formats "Exit status"; do
  [ -n "$(section "$s")" ] || fail "--help has no section '$s:'"
done

# A run of the program on the built-in examples, the figure (if any) into the work folder.
run() {
  if [ "$name" = velmora-plot ]; then
    "$program" --examples -o "$work/figure.png" --dpi 40 "$@"
  else
    "$program" --examples --format values "$@"
  fi
}
# A value of the kind a place-holder names.
value_for() {
  case $1 in
    *'|'*) echo "${1%%|*}" ;;
    N) echo 40 ;;
    MM) echo 100 ;;
    PT) echo 2 ;;
    TEXT) echo 0.3 ;;
    NAME) echo rocks.txt ;;
    COLUMN) echo name ;;
    OUT.*) echo "$work/figure.${1#OUT.}" | sed 's/|.*//' ;;
    *) echo "$1" ;;
  esac
}

options=()
while IFS= read -r term; do
  words=(${term//,/})
  names=()
  arg=
  for w in "${words[@]}"; do [[ $w == -* ]] && names+=("$w") || arg=$w; done
  options+=("${names[@]}")
  # Every value an option lists ("a|b|ratio=R", R a number), or one of the kind its place-holder names.
  values=()
  if [[ $arg == *'|'* && $arg != OUT.* ]]; then
    IFS='|' read -r -a values <<<"${arg//=R/=0.5}"
  elif [ -n "$arg" ]; then
    values=("$(value_for "$arg")")
  fi
  for opt in "${names[@]}"; do
    for v in "${values[@]:-}"; do
      args=("$opt")
      [ -n "$arg" ] && args+=("$v")
      if ! out=$(run "${args[@]}" 2>&1 >/dev/null); then
        fail "$name ${args[*]}: $out"
      fi
    done
  done
done < <(section Options)
echo "checked ${#options[@]} options"

while IFS= read -r format; do
  if [ "$name" = velmora-plot ]; then
    "$program" --examples -o "$work/figure.$format" --dpi 40 2>"$work/err" && [ -s "$work/figure.$format" ] ||
      fail "$name -o figure.$format: $(cat "$work/err")"
  else
    "$program" --examples --format "$format" >"$work/out" 2>"$work/err" && [ -s "$work/out" ] ||
      fail "$name --format $format: $(cat "$work/err")"
  fi
done < <(section Formats)

# Each spelling of each column (an entry may list several, apart by blanks or commas) is a column it reads.
columns=0
while IFS= read -r term; do
  for column in ${term//,/ }; do
    case $column in
      name) cell=x ;;
      setting) cell=volcanic ;;
      *) cell=50 ;;
    esac
    printf '%s\n%s\n' "$column" "$cell" >"$work/one.csv"
    if [ "$name" = velmora-plot ]; then
      "$program" "$work/one.csv" -o "$work/figure.png" --dpi 40 >/dev/null 2>"$work/err"
    else
      "$program" "$work/one.csv" >/dev/null 2>"$work/err"
    fi
    grep -q "unknown column" "$work/err" && fail "$name does not read the column '$column' its help lists"
    columns=$((columns + 1))
  done
done < <(section "Input columns")
echo "checked $columns column names"

# The exit statuses listed are the ones given: 2 for a usage error, 3 for output that cannot be written, 4 for
# rows of which none can be calculated.
statuses=$(section "Exit status" | tr '\n' ' ')
[ "$statuses" = "0 2 3 4 " ] || fail "exit statuses listed: $statuses"
printf 'SiO2,MgO\n12a,5\n' >"$work/refused.csv"
if [ "$name" = velmora-plot ]; then
  "$program" "$work/refused.csv" -o "$work/refused.png" >/dev/null 2>&1
else
  "$program" --format values "$work/refused.csv" >/dev/null 2>&1
fi
[ $? -eq 4 ] || fail "rows of which none can be calculated do not exit with 4"
"$program" --no-such-option >/dev/null 2>&1
[ $? -eq 2 ] || fail "a usage error does not exit with 2"
if [ "$name" = velmora-plot ]; then
  "$program" --examples -o "$work/no-such-folder/figure.png" >/dev/null 2>&1
else
  "$program" --examples >/dev/full 2>/dev/null
fi
[ $? -eq 3 ] || fail "output that cannot be written does not exit with 3"

# The manual page, from the same source, lists every option.
page=$(MANWIDTH=200 man -l "$manual" 2>/dev/null)
for opt in "${options[@]}"; do
  grep -q -- "$opt" <<<"$page" || fail "the manual page does not list $opt"
done

# The completion offers every option, the values an option lists, and files of the kind asked for.
source "$completion"
fn=$(complete -p "$name" | sed -n 's/.*-F \([^ ]*\) .*/\1/p')
complete_words() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  "$fn"
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
}
offered=$(complete_words "$name" -)
for opt in "${options[@]}"; do
  [[ " $offered" == *" $opt "* ]] || fail "completion does not offer $opt"
done
if [ "$name" = velmora-cli ]; then
  got=$(complete_words "$name" --format v)
  [ "$got" = "values values-jsonl " ] || fail "completion of --format v: $got"
  got=$(complete_words "$name" --format = j)
  [ "$got" = "jsonl " ] || fail "completion of --format=j: $got"
  touch "$work/rocks.csv" "$work/notes.md"
  got=$(complete_words "$name" "$work/")
  [[ $got == *rocks.csv* && $got != *notes.md* ]] || fail "completion of an input file: $got"
else
  got=$(complete_words "$name" --diagram "")
  [ "$got" = "afm cox frost-fe frost-mali jensen k2o-sio2 le-bas r1-r2 shand " ] || fail "completion of --diagram: $got"
  touch "$work/figure.svg" "$work/notes.md"
  got=$(complete_words "$name" -o "$work/")
  [[ $got == *figure.svg* && $got != *notes.md* ]] || fail "completion of -o: $got"
fi
got=$(complete_words "$name" --fe-scheme m)
[ "$got" = "middlemost " ] || fail "completion of --fe-scheme m: $got"

[ "$failures" -eq 0 ] && echo "ok: $name --help, manual page and completion agree with the program"
[ "$failures" -eq 0 ]
