#!/usr/bin/env bash
# make package: the .deb holds the programs under /usr, its Depends names the package of every
# shared library they load, and the programs unpacked from it (dpkg -x) run the demo.
# Usage: package.sh BUILDDIR SOURCEDIR
set -euo pipefail
build=$1 src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
debs=("$work"/out/orvane_*.deb)
[ -f "${debs[0]}" ] || fail "cpack made no orvane_*.deb"
deb=${debs[0]}
dpkg -x "$deb" "$work/root"

depends=$(dpkg-deb -f "$deb" Depends)
declare -A named
IFS=',' read -ra parts <<<"$depends"
for d in "${parts[@]}"; do
  d=${d%%(*}
  named[$(tr -d ' ' <<<"$d")]=1
done
for p in $(cat "$build/programs.txt"); do
  exe=$work/root/usr/bin/$p
  [ -x "$exe" ] || fail "$p is not in the package's /usr/bin"
  # Where the loader finds each library; the program's own (NEEDED) ones are checked.
  declare -A found=()
  while read -r name arrow path _; do
    [ "$arrow" = "=>" ] && found[$name]=$path
  done < <(ldd "$exe")
  for lib in $(readelf -d "$exe" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p'); do
    path=${found[$lib]:-}
    [ -n "$path" ] && [ "$path" != "not" ] || fail "$p needs $lib, which this system does not have"
    # The package that ships the library's file, under /lib or /usr/lib (merged /usr).
    real=$(readlink -f "$path")
    alt=${real#/usr}
    [ "$alt" != "$real" ] || alt=/usr$real
    owner=$( (dpkg -S "$real" || dpkg -S "$alt") 2>/dev/null | awk 'o == "" {o = $1; sub(/:.*/, "", o)} END {print o}')
    [ -n "${named[$owner]:-}" ] || fail "$p needs $lib of $owner, which Depends ($depends) does not name"
  done
done
[ -n "${named[fonts-dejavu-core]:-}" ] || fail "Depends lacks the font of the PDF output"
[ -f "$work/root/usr/share/man/man1/vxedit.1.gz" ] || fail "the man pages are not in the package"
# The newest entry of the package's changelog is the version it packages.
version=$(dpkg-deb -f "$deb" Version)
entry=$(zcat "$work/root/usr/share/doc/orvane/changelog.Debian.gz" | sed -n '1s/^orvane (\([^)]*\)).*/\1/p')
[ "$entry" = "$version" ] || fail "changelog.Debian.gz begins with version '$entry', the package is $version"

"$src/tests/install/demo_run.sh" "$work/root/usr/bin" "$work/run"
