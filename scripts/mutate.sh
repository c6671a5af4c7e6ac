#!/bin/bash
# make mutate: changes the posting's arithmetic one operator at a time (a comparison, a sum, a
# condition) and runs the tests that cover it. A mutant that every test still passes is a fault
# the tests would let through; each is listed, then the count of all. The tree is copied first:
# the mutants are made and built in the copy, never in the sources.
#   MUTATE_FILES  the sources to mutate (default: postdata/postcalc.cpp)
#   MUTATE_TESTS  the test folders whose tests run, each case in a process of its own as CTest
#                 runs them (default: tests/posting; the terminal and PostgreSQL cases left out)
#   MUTATE_TARGETS  what to build for them (default: the posting's test programs, which bring
#                 the programs they start)
#   MUTATE_DIR    where the copy and its build go (default: build-mutate)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
work=$(realpath -m "${MUTATE_DIR:-$src/build-mutate}")
read -r -a files <<<"${MUTATE_FILES:-postdata/postcalc.cpp}"
read -r -a tests <<<"${MUTATE_TESTS:-tests/posting}"
read -r -a targets <<<"${MUTATE_TARGETS:-test_posting_calc test_posting_run test_posting_proc test_posting_journey}"
jobs=${JOBS:-$(nproc)}

# The mutants of a file, one a line: line, column (from 0), the text there and what it becomes.
# Operators stand between blanks in this tree's format, so templates and arrows never match;
# comments, preprocessor lines and string literals are left alone.
list_mutants() {
  perl -ne '
    BEGIN {
      @ops = ([" <= ", " < "], [" < ", " <= "], [" >= ", " > "], [" > ", " >= "],
              [" == ", " != "], [" != ", " == "], [" && ", " || "], [" || ", " && "],
              [" + ", " - "], [" - ", " + "], [" * ", " / "], [" / ", " * "],
              [" += ", " -= "], [" -= ", " += "], ["true", "false"], ["false", "true"]);
    }
    next if /^\s*(\/\/|#)/;
    my $code = $_;
    $code =~ s{//.*}{};
    for my $op (@ops) {
      my ($from, $to) = @$op;
      my $at = 0;
      while (($at = index($code, $from, $at)) >= 0) {
        my $before = substr($code, 0, $at);
        my $quotes = () = $before =~ /(?<!\\)"/g;
        my $word = $from =~ /^\w/ && ($before =~ /\w$/ || substr($code, $at + length $from) =~ /^\w/);
        print "$.\t$at\t$from\t$to\n" unless $quotes % 2 || $word;
        $at += length $from;
      }
    }' "$1"
}

# Writes file with the mutant at line:column applied.
apply_mutant() {
  perl -e '
    my ($file, $line, $col, $from, $to) = @ARGV;
    open my $in, "<", $file or die; my @l = <$in>; close $in;
    substr($l[$line - 1], $col, length $from) = $to;
    open my $out, ">", $file or die; print $out @l; close $out;' "$@"
}

run_tests() {
  for t in "${tests[@]}"; do
    ctest --test-dir "$work/build/$t" -j "$jobs" -LE tmux -E Postgres --stop-on-failure \
      --timeout 300 >/dev/null 2>&1 || return 1
  done
}

echo "mutate: copying the tree to $work/src"
rm -rf "$work/src"
mkdir -p "$work/src" "$work/build"
(cd "$src" && git ls-files -z -co --exclude-standard | tar --null -T - -cf - 2>/dev/null) |
  tar -xf - -C "$work/src"
cmake -S "$work/src" -B "$work/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
build() { cmake --build "$work/build" -j "$jobs" --target "${targets[@]}" >"$work/build.log" 2>&1; }
build || { echo "mutate: the tree does not build (see $work/build.log)" >&2; exit 1; }
run_tests || { echo "mutate: the tests fail before any mutant" >&2; exit 1; }

total=0 killed=0 survived=0 broken=0
for f in "${files[@]}"; do
  orig="$work/orig.$(basename "$f")"
  cp "$work/src/$f" "$orig"
  while IFS=$'\t' read -r line col from to; do
    total=$((total + 1))
    apply_mutant "$work/src/$f" "$line" "$col" "$from" "$to"
    if ! build; then
      broken=$((broken + 1))
    elif run_tests; then
      survived=$((survived + 1))
      echo "SURVIVED $f:$line:$((col + 2)): '${from// /}' -> '${to// /}': $(sed -n "${line}p" "$orig" | sed 's/^ *//')"
    else
      killed=$((killed + 1))
    fi
    cp "$orig" "$work/src/$f"
  done < <(list_mutants "$orig")
  build
done
echo "mutate: $total mutants: $killed killed, $survived survived, $broken did not build"
