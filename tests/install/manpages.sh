#!/usr/bin/env bash
# Every program has a man page naming every option and command its --help prints (and those
# of each command's --help), and every page renders with man -l without a warning.
# Usage: manpages.sh BINDIR MANDIR PROGRAMS.TXT
set -uo pipefail
bin=$1 mandir=$2 programs=$3
fail=0
say() { echo "$*"; fail=1; }

# The page as text, one long line per paragraph, hyphenated words joined again.
rendered() {
  MANWIDTH=200 LC_ALL=C.UTF-8 man -l "$1" 2>/dev/null | sed -z 's/‐\n *//g'
}
# The options and the commands a --help text lists: the options from the first column of the
# lines that define them ("  -o,--output TEXT   what it is").
options() {
  sed -nE 's/^ +(-[^ ].*)$/\1/p' | sed -E 's/   .*//' | grep -oE '(^|[ ,])--?[A-Za-z][A-Za-z0-9-]*' |
    sed 's/^[ ,]//' | sort -u
}
commands() { sed -n '/^Subcommands:/,/^$/p' | sed 1d | awk 'NF {print $1}'; }

while read -r prog; do
  [ -n "$prog" ] || continue
  page=$mandir/$prog.1
  if [ ! -f "$page" ]; then say "$prog: no man page (docs/man/$prog.1.scd)"; continue; fi
  text=$(rendered "$page")
  help=$("$bin/$prog" --help) || { say "$prog --help failed"; continue; }
  wanted=$(options <<<"$help")
  for cmd in $(commands <<<"$help"); do
    grep -qwF -- "$cmd" <<<"$text" || say "$prog: the command $cmd is not in its man page"
    sub=$("$bin/$prog" "$cmd" --help) || { say "$prog $cmd --help failed"; continue; }
    wanted+=$'\n'$(options <<<"$sub")
  done
  for opt in $(sort -u <<<"$wanted"); do
    grep -qE -- "(^|[^A-Za-z0-9-])$opt([^A-Za-z0-9-]|\$)" <<<"$text" || say "$prog: $opt is not in its man page"
  done
done <"$programs"

shopt -s nullglob
pages=("$mandir"/*.[0-9])
[ ${#pages[@]} -gt 0 ] || say "no man pages in $mandir"
for page in "${pages[@]}"; do
  warnings=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || say "${page##*/}: $warnings"
done
exit $fail
