#!/usr/bin/env bash
# Removes what `make install` installed: every file of its list (cmake's install manifest with
# DESTDIR in front where one was given), then the directories of the product's own that are
# left empty (share/orvane, share/doc/orvane, share/lintian/overrides, a prefix named orvane).
# The installations made with orvsetup are elsewhere and stay; so do bin/ and share/man/.
# Usage: uninstall.sh INSTALLED-FILES
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: uninstall.sh INSTALLED-FILES" >&2; exit 2; }
list=$1
[ -f "$list" ] || { echo "uninstall: $list: no list of installed files (make install writes it)" >&2; exit 1; }
removed=0
declare -A dirs=()
while IFS= read -r f || [ -n "$f" ]; do
  [ -n "$f" ] || continue
  if [ -e "$f" ] || [ -L "$f" ]; then
    rm -f -- "$f"
    removed=$((removed + 1))
  fi
  # Up to the product's own directory, or through share/lintian/overrides, which a prefix
  # other than /usr has only for it.
  d=${f%/*}
  while [[ $d == */orvane/* || $d == */share/lintian/overrides || $d == */share/lintian ]]; do
    dirs[$d]=1
    d=${d%/*}
  done
  [[ $d != */orvane ]] || dirs[$d]=1
done <"$list"
# The deepest first, so a parent is empty once its children are gone.
while IFS= read -r d; do
  if [ -d "$d" ]; then rmdir --ignore-fail-on-non-empty -- "$d"; fi
done < <(printf '%s\n' "${!dirs[@]}" | awk '{print length, $0}' | sort -rn | cut -d' ' -f2-)
rm -f -- "$list"
echo "uninstall: $removed files removed"
