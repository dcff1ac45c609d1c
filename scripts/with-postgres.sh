#!/usr/bin/env bash
# Runs COMMAND... beside a throwaway PostgreSQL server: a cluster made in a temporary folder, listening only on
# a Unix socket there, with password authentication. Exports for COMMAND:
#   GPL_TEST_PG_URL         a libpq URI of an empty database on it (the password comes from PGPASSFILE)
#   PGPASSFILE              the password file of that server
#   GPL_TEST_PG_CONTROL     a command taking "stop" or "start", to stop and restart the server mid-test
# The server is stopped and the folder removed whatever happens; the status is COMMAND's.
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARGUMENT...]" >&2
  exit 2
fi

bin=${GPL_PG_BIN:-/usr/lib/postgresql/15/bin}
if [ ! -x "$bin/initdb" ]; then
  echo "$0: no PostgreSQL server in $bin (install the postgresql package)" >&2
  exit 1
fi

folder=$(mktemp -d /tmp/gpl-pg.XXXXXX)
data="$folder/data"
user=gpl
password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')

# The server refuses to run as root: it runs as the package's unprivileged user then.
as_server=()
if [ "$(id -u)" -eq 0 ]; then
  server_user=${GPL_PG_SERVER_USER:-postgres}
  if ! id "$server_user" >/dev/null 2>&1; then
    useradd --system --no-create-home --shell /usr/sbin/nologin "$server_user"
  fi
  chown "$server_user" "$folder"
  as_server=(runuser -u "$server_user" --)
fi

cleanup() {
  "${as_server[@]}" "$bin/pg_ctl" -D "$data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$folder"
}
trap cleanup EXIT

printf '%s\n' "$password" >"$folder/password"
chmod 600 "$folder/password"
if [ ${#as_server[@]} -gt 0 ]; then
  chown "$server_user" "$folder/password"
fi
"${as_server[@]}" "$bin/initdb" -D "$data" -U "$user" --pwfile="$folder/password" --auth=scram-sha-256 \
  -E UTF8 --locale=C.UTF-8 >"$folder/initdb.log" 2>&1 || {
  cat "$folder/initdb.log" >&2
  exit 1
}
rm -f "$folder/password"

cat >"$folder/control" <<CONTROL
#!/usr/bin/env bash
# stop | start the throwaway server
set -euo pipefail
case "\${1:-}" in
  stop) ${as_server[*]} "$bin/pg_ctl" -D "$data" -m fast -w stop ;;
  start) ${as_server[*]} "$bin/pg_ctl" -D "$data" -l "$folder/server.log" -w \
           -o "-c listen_addresses='' -c unix_socket_directories='$folder' -c fsync=off" start ;;
  *) echo "usage: \$0 stop|start" >&2; exit 2 ;;
esac >/dev/null
CONTROL
chmod 755 "$folder/control"
"$folder/control" start || {
  cat "$folder/server.log" >&2
  exit 1
}

export PGPASSFILE="$folder/pgpass"
printf '*:*:*:%s:%s\n' "$user" "$password" >"$PGPASSFILE"
chmod 600 "$PGPASSFILE"
"$bin/createdb" -h "$folder" -U "$user" gpl_test
export GPL_TEST_PG_URL="postgresql:///gpl_test?host=$folder&user=$user"
export GPL_TEST_PG_CONTROL="$folder/control"

status=0
"$@" || status=$?
exit "$status"
