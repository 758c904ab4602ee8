#!/usr/bin/env bash
# A throwaway PostgreSQL for the tests, listening only on a socket in its own folder.
#   pg_server.sh start DIR   makes DIR, starts the server, prints its connection URI
#   pg_server.sh stop DIR    stops it and removes DIR
#   pg_server.sh halt DIR    stops it and keeps DIR: a later start serves the same data again
# The server refuses to run as root, so under root it runs as the unprivileged user postgres
# (or nobody). fsync is off unless PG_FSYNC=on: test data need not survive a power loss.
set -euo pipefail
cmd=${1:-}
dir=${2:-}
if [ -z "$cmd" ] || [ -z "$dir" ]; then
  echo "usage: $0 start|stop|halt DIR" >&2
  exit 2
fi
bindir=""
for d in /usr/lib/postgresql/*/bin; do
  if [ -x "$d/pg_ctl" ]; then bindir=$d; fi
done
if [ -z "$bindir" ]; then
  echo "PostgreSQL is not installed" >&2
  exit 1
fi
as_user=()
user=$(id -un)
if [ "$(id -u)" -eq 0 ]; then
  user=postgres
  id -u "$user" >/dev/null 2>&1 || user=nobody
  as_user=(runuser -u "$user" --)
fi
case "$cmd" in
  start)
    if [ ! -d "$dir/data" ]; then
      mkdir -p "$dir"
      chmod 700 "$dir"
      if [ ${#as_user[@]} -ne 0 ]; then chown "$user" "$dir"; fi
      "${as_user[@]}" "$bindir/initdb" -D "$dir/data" -U "$user" --auth=trust --no-sync -E UTF8 \
        >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
    fi
    # No TCP at all: the socket in DIR is the only way in.
    "${as_user[@]}" "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-c listen_addresses='' -k $dir -c fsync=${PG_FSYNC:-off} -c max_connections=200" start >/dev/null \
      || { cat "$dir/server.log" >&2; exit 1; }
    echo "postgresql:///postgres?host=$dir&user=$user"
    ;;
  stop)
    if [ -d "$dir/data" ]; then
      "${as_user[@]}" "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null || true
    fi
    rm -rf "$dir"
    ;;
  halt)
    "${as_user[@]}" "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null
    ;;
  *)
    echo "usage: $0 start|stop|halt DIR" >&2
    exit 2
    ;;
esac
