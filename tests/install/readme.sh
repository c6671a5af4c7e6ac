#!/usr/bin/env bash
# The commands of the README's code blocks, run in order as written on a fresh demo: from a
# directory like the source tree's after `make demo` (build/bin holds the programs; the PATH
# has only the system's), with a home of its own and a headless terminal (the menu gets Esc).
# A crontab line runs its command.
# Usage: readme.sh README BINDIR PROGRAMS.TXT
set -uo pipefail
readme=$1 bin=$2 programs=$3

# Programs the README names that have not landed yet: their commands are left out. Take a
# program off the list when it lands; the test says so.
NOT_LANDED=()
# Commands that another test runs: the build and the tests themselves (this test runs inside
# them), and installing (installed_programs, debian_package).
covered() { [[ $1 =~ ^(sudo\ )?make\  ]]; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/tree/build"
ln -s "$bin" "$work/tree/build/bin"
"$bin/orvsetup" demo "$work/tree/demo" >/dev/null || exit 1

script=$work/script.sh
echo 'set -e' >"$script"
fail=0
while IFS=$'\t' read -r kind line; do
  if [ "$kind" = crontab ]; then
    [[ $line =~ ^[A-Z_]+= ]] && continue  # cron's own PATH: the test's programs lie elsewhere
    line=$(sed -E 's/^([^ ]+ +){5}//; s/\\%/%/g' <<<"$line")
  fi
  covered "$line" && continue
  first=${line%% *}
  skip=0
  for p in "${NOT_LANDED[@]}"; do
    if [ "$first" = "$p" ]; then
      skip=1
      if grep -qx "$p" "$programs"; then
        echo "readme: $p has landed: take it off NOT_LANDED in ${BASH_SOURCE[0]}"
        fail=1
      fi
    fi
  done
  [ $skip = 1 ] && continue
  printf 'echo %q\n%s\n' "+ $line" "$line" >>"$script"
done < <(awk '
  /^ *```/ { if (inblock) { inblock = 0 } else { inblock = 1; kind = $0; sub(/^ *```/, "", kind) }; next }
  inblock { sub(/^ +/, ""); if ($0 != "") print kind "\t" $0 }' "$readme")

cd "$work/tree"
# The sanitizer run's options pass through: they are the build's, not the user's.
env -i HOME="$work/home" LANG=C.UTF-8 PATH=/usr/bin:/bin ORV_TERM=headless \
  ${ASAN_OPTIONS+ASAN_OPTIONS="$ASAN_OPTIONS"} ORV_DUMP="$work/screens" bash "$script" <<<'{Esc}' >"$work/log" 2>&1
status=$?
cat "$work/log"
[ $status = 0 ] || { echo "readme: the last command above failed"; fail=1; }
exit $fail
