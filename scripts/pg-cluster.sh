#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the tests and the demo, listening only on a Unix socket in
# its own directory:  pg-cluster.sh start DIR | stop DIR, and pause DIR / resume DIR to stop the
# server and start it again on the same data (a server that goes away and comes back), freeze DIR
# / thaw DIR to stop its processes (SIGSTOP) and let them go on: a server that no longer answers,
# as behind a network cut without a reset.  DIR holds data/, log and the socket;
# the superuser "woning" connects without a password over that socket only (trust on local
# connections of a cluster that listens on no TCP port). The server refuses to run as root, so
# under root it runs as the unprivileged user nobody. Without the server binaries "start" says so
# and exits 0; the tests that need a server then skip with that reason.
set -euo pipefail
action=${1:?start or stop}
dir=${2:?directory}
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ] || [ ! -x "$bin/pg_ctl" ]; then
  echo "pg-cluster: PostgreSQL server binaries (initdb, pg_ctl) not installed; server tests will skip"
  exit 0
fi
as_owner=()
if [ "$(id -u)" -eq 0 ]; then as_owner=(runuser -u nobody --); fi

stop() {
  if [ -f "$dir/data/postmaster.pid" ]; then
    "${as_owner[@]}" "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
}

# fsync off by default: a test cluster is thrown away, and its speed is not the office's. The
# benchmarks set PG_FSYNC=on, so that a server commit reaches the disk as SQLite's does.
run_server() {
  "${as_owner[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/log" -w \
    -o "-k $dir -c listen_addresses='' -c fsync=${PG_FSYNC:-off} -c max_connections=200" start >/dev/null
}

# The postmaster (first line of its pid file) and its children: the backends, the writers.
signal_server() {
  [ -f "$dir/data/postmaster.pid" ] || return 0
  local postmaster
  postmaster=$(head -n 1 "$dir/data/postmaster.pid")
  kill "-$1" "$postmaster" $(ps -o pid= --ppid "$postmaster") 2>/dev/null || true
}

case "$action" in
freeze)
  signal_server STOP
  ;;
thaw)
  signal_server CONT
  ;;
pause)
  stop
  ;;
resume)
  run_server
  ;;
start)
  stop
  rm -rf "$dir"
  mkdir -p "$dir"
  if [ "$(id -u)" -eq 0 ]; then chown nobody "$dir"; fi
  "${as_owner[@]}" "$bin/initdb" -D "$dir/data" -U woning -A trust -E UTF8 --no-sync --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 ||
    { cat "$dir/initdb.log"; exit 1; }
  run_server
  ;;
stop)
  stop
  rm -rf "$dir"
  ;;
*)
  echo "pg-cluster: unknown action $action" >&2
  exit 2
  ;;
esac
