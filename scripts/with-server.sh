#!/usr/bin/env bash
# Runs a command beside a throw-away PostgreSQL cluster of its own: initdb in a temporary folder,
# run as an ordinary user, listening on a Unix socket in that folder only (no TCP address). The
# command finds it in QIRVO_TEST_SERVER. Without the server packages the command runs alone.
# Tests run it without flushing to disk; --durable keeps the server's own durable settings, for
# figures a factory would see.
set -euo pipefail
speed=(-c fsync=off -c synchronous_commit=off -c full_page_writes=off)
if [ "${1:-}" = --durable ]; then
  speed=()
  shift
fi
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1 || true)
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
  echo "with-server: no PostgreSQL server installed; the server tests are skipped" >&2
  exec "$@"
fi
folder=$(mktemp -d /tmp/qirvo-server.XXXXXX)
as_owner=()
if [ "$(id -u)" = 0 ]; then
  # initdb refuses to run as root; the packages' own account runs the cluster.
  chown postgres "$folder"
  as_owner=(runuser -u postgres --)
fi
stop() {
  "${as_owner[@]}" "$bin/pg_ctl" -D "$folder/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$folder"
}
trap stop EXIT
# The server checks every password, as an office's does: the cluster's own user finds his in a
# password file of the cluster's, the accounts the tests log in as type theirs.
head -c 18 /dev/urandom | base64 | tr -d '/+=' >"$folder/owner-password"
printf '*:*:*:qirvo:%s\n' "$(cat "$folder/owner-password")" >"$folder/pgpass"
chmod 600 "$folder/pgpass"
[ "$(id -u)" = 0 ] && chown postgres "$folder/owner-password"
"${as_owner[@]}" "$bin/initdb" -D "$folder/data" -U qirvo -A scram-sha-256 --pwfile="$folder/owner-password" \
  -E UTF8 --locale=C.UTF-8 >"$folder/initdb.log"
"${as_owner[@]}" "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w \
  -o "-c listen_addresses='' -k $folder ${speed[*]}" \
  start >/dev/null
export PGPASSFILE="$folder/pgpass"
export QIRVO_TEST_SERVER="postgresql://qirvo@/qirvo?host=$folder"
"$@"
