#!/usr/bin/env bash
# make install into a scratch root (DESTDIR, and a PREFIX other than the default): every
# program, its man page and the data land under PREFIX, and the installed programs make, post
# and print the demo from a directory of their own; then the uninstall removes every file it
# installed and the product's own directories, and leaves the demo's installation alone.
# Usage: installed.sh BUILDDIR SOURCEDIR
set -euo pipefail
build=$1 src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=/opt/orvane-test
DESTDIR=$work/root cmake --install "$build" --prefix "$prefix" >/dev/null
awk -v d="$work/root" '{print d $0}' "$build/install_manifest.txt" >"$work/installed-files.txt"
root=$work/root$prefix
fail() { echo "installed: $*" >&2; exit 1; }

while read -r p; do
  [ -z "$p" ] || [ -x "$root/bin/$p" ] || fail "$p is not in PREFIX/bin"
  [ -z "$p" ] || [ -f "$root/share/man/man1/$p.1.gz" ] || fail "$p has no man page in PREFIX/share/man/man1"
done <"$build/programs.txt"
[ -f "$root/share/man/man5/orvane.toml.5.gz" ] || fail "orvane.toml(5) is not installed"
for f in "$src"/layouts/*.json "$src"/rules/*.json "$src"/help/*; do
  [ -f "$root/share/orvane/${f#$src/}" ] || fail "${f#$src/} is not in PREFIX/share/orvane"
done
for f in README.md copyright changelog.Debian.gz; do
  [ -f "$root/share/doc/orvane/$f" ] || fail "$f is not in PREFIX/share/doc/orvane"
done
# Nothing outside DESTDIR's PREFIX.
[ "$(ls "$work/root")" = "opt" ] || fail "files outside PREFIX: $(ls "$work/root")"

"$src/tests/install/demo_run.sh" "$root/bin" "$work/run"

"$src/scripts/uninstall.sh" "$work/installed-files.txt" >/dev/null
left=$(cd "$work/root" && find . ! -type d)
[ -z "$left" ] || fail "left after the uninstall: $left"
for d in share/orvane share/doc/orvane share/lintian; do
  [ ! -e "$root/$d" ] || fail "$d is left after the uninstall"
done
[ -f "$work/run/demo/orvane.toml" ] || fail "the uninstall removed the demo's installation"
