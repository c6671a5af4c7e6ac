#!/bin/sh
# A private PostgreSQL server for the tests: a cluster in a scratch directory, reached only
# through a Unix socket in that directory, trusted for its one user.
#   pgtest.sh start DIR   start it (a fresh cluster), print its connection string
#   pgtest.sh stop DIR    stop it by its pid file and remove DIR
#   pgtest.sh url DIR     the connection string
#   pgtest.sh halt DIR    stop it, keeping its cluster (a server that went away)
#   pgtest.sh resume DIR  start it again on that cluster
# PostgreSQL refuses to run as root: then the server runs as nobody, owning DIR.
set -eu

cmd=${1:-}
dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop|url|halt|resume DIR" >&2; exit 2; }
user=orvtest

bindir() {
  for d in ${ORV_PG_BIN:-} /usr/lib/postgresql/*/bin; do
    [ -x "$d/initdb" ] && [ -x "$d/pg_ctl" ] && { echo "$d"; return 0; }
  done
  return 1
}

as_owner() {
  if [ "$(id -u)" = 0 ]; then
    runuser -u nobody -- "$@"
  else
    "$@"
  fi
}

url() { echo "host=$dir/sock port=5432 user=$user dbname=postgres"; }

serve() {
  # fsync stays on: the tests of durability run against it as against a real server.
  as_owner "$1/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
    -o "-c listen_addresses='' -c unix_socket_directories='$dir/sock' -c max_connections=100" \
    start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
}

case "$cmd" in
  start)
    bin=$(bindir) || { echo "pgtest: no PostgreSQL binaries found" >&2; exit 3; }
    if [ -f "$dir/data/postmaster.pid" ]; then
      as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
    mkdir -p "$dir/sock"
    [ "$(id -u)" = 0 ] && chown -R nobody "$dir"
    as_owner "$bin/initdb" -D "$dir/data" -U "$user" --auth=trust --no-sync -E UTF8 \
      --locale=C >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
    serve "$bin"
    url
    ;;
  halt)
    bin=$(bindir) || exit 3
    as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null
    ;;
  resume)
    bin=$(bindir) || exit 3
    serve "$bin"
    ;;
  stop)
    bin=$(bindir) || exit 0
    if [ -f "$dir/data/postmaster.pid" ]; then
      as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null
    fi
    rm -rf "$dir"
    ;;
  url)
    url
    ;;
  *)
    echo "usage: $0 start|stop|url|halt|resume DIR" >&2
    exit 2
    ;;
esac
