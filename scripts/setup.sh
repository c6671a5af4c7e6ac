#!/usr/bin/env bash
# Installs the Debian packages a command needs, only those that are missing.
#   setup.sh        what building and running the programs needs (make demo, make install)
#   setup.sh test   that, and the tools of the tests, the fuzz build and the benchmarks
set -euo pipefail
packages=(cmake g++ make pkg-config scdoc libncurses-dev libsqlite3-dev libtomlplusplus-dev
          libcli11-dev nlohmann-json3-dev libcairo2-dev libpq-dev fonts-dejavu-core locales)
if [ "${1:-}" = test ]; then
  packages+=(libgtest-dev libbenchmark-dev postgresql tmux clang libclang-rt-14-dev strace
             poppler-utils sqlite3 clang-format git man-db lintian)
elif [ $# -gt 0 ]; then
  echo "usage: setup.sh [test]" >&2
  exit 2
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "setup: installing missing packages: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  SUDO=sudo
else
  SUDO=
fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
