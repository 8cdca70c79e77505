#!/usr/bin/env bash
# The PostgreSQL server the service tests use: a cluster of its own in a temporary folder, on a free
# port of 127.0.0.1 only, with trust for local connections (nothing else can reach it).
#   postgres.sh start STATE_DIR    writes STATE_DIR/conninfo, or STATE_DIR/missing when no server is installed
#   postgres.sh stop STATE_DIR
# The server refuses to run as root; as root it runs as the postgres user (or nobody).
set -euo pipefail
cmd=${1:?start or stop}
state=${2:?state folder}
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)

as_server() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u "$owner" -- "$@"
  else
    "$@"
  fi
}
owner=$(id -un)
if [ "$(id -u)" -eq 0 ]; then
  if id postgres >/dev/null 2>&1; then owner=postgres; else owner=nobody; fi
fi

case "$cmd" in
start)
  "$0" stop "$state" || true
  mkdir -p "$state"
  rm -f "$state/conninfo" "$state/missing"
  if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ] || [ ! -x "$bindir/pg_ctl" ]; then
    echo "PostgreSQL server not installed (no /usr/lib/postgresql/*/bin/initdb); apt-get install postgresql" \
      | tee "$state/missing"
    exit 0
  fi
  cluster=$(mktemp -d /tmp/rutmark-pg-XXXXXX)
  echo "$cluster" > "$state/cluster"
  [ "$(id -u)" -eq 0 ] && chown "$owner" "$cluster"
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  as_server "$bindir/initdb" -D "$cluster/data" -U rutmark --auth=trust -E UTF8 --locale=C >"$cluster/initdb.log" 2>&1 \
    || { cat "$cluster/initdb.log"; exit 1; }
  as_server "$bindir/pg_ctl" -D "$cluster/data" -l "$cluster/server.log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -p $port -k $cluster -c max_connections=50 -c shared_buffers=32MB" start \
    >/dev/null || { cat "$cluster/server.log"; exit 1; }
  echo "host=127.0.0.1 port=$port user=rutmark dbname=postgres" > "$state/conninfo"
  echo "PostgreSQL $("$bindir/postgres" --version | awk '{print $3}') on 127.0.0.1:$port ($cluster)"
  ;;
stop)
  [ -f "$state/cluster" ] || exit 0
  cluster=$(cat "$state/cluster")
  if [ -d "$cluster/data" ] && [ -n "$bindir" ]; then
    as_server "$bindir/pg_ctl" -D "$cluster/data" -m fast -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$cluster"
  rm -f "$state/cluster" "$state/conninfo"
  ;;
*)
  echo "usage: postgres.sh start|stop STATE_DIR" >&2
  exit 2
  ;;
esac
