#!/usr/bin/env bash
# The package of `make package` as Debian's lintian sees it: no error, no warning, and programs
# built hardened (lintian says it in informational hardening-no-* tags). Skipped (status 77)
# where lintian is not installed.
# Usage: lintian.sh BUILDDIR
set -euo pipefail
build=$1
command -v lintian >/dev/null || { echo "lintian is not installed: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; echo "lintian: cpack failed" >&2; exit 1; }
debs=("$work"/out/orvane_*.deb)
[ -f "${debs[0]}" ] || { echo "lintian: cpack made no orvane_*.deb" >&2; exit 1; }
# Lintian warns when it runs as root, which the CI does; that line is not about the package.
status=0
lintian --fail-on error,warning --display-level '>=info' "${debs[0]}" >"$work/lintian.log" 2>&1 ||
  status=$?
grep -v '^running with root privileges is not recommended!$' "$work/lintian.log" || true
if grep -q '^I: [^ ]*: hardening-no-' "$work/lintian.log"; then
  echo "lintian: programs built without hardening (cmake/hardening.cmake)" >&2
  status=1
fi
exit "$status"
