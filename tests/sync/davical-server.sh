#!/usr/bin/env bash
# tests/sync/davical-server.sh start DIR [OWNER_PID] | stop DIR
# A DAViCal calendar server of its own on a free loopback port, for the sync tests and
# bench/sync-bench.sh: a private PostgreSQL cluster in DIR (reached only through a socket in a
# folder of its own, no TCP), DAViCal's database made there by its own script, and PHP's web
# server with eight workers in front of DAViCal's pages. Started by root, the cluster runs as
# the user postgres (PostgreSQL runs as no root), in a folder of that user's own making that
# DIR/cluster names, since DIR may lie in a folder only root can enter.
#   start: prints the principal's address, http://127.0.0.1:PORT/caldav.php/admin/; the
#     user admin's password is in DIR/password (a new random one each time), the server's
#     log (a line per request) in DIR/server.log. Calendars are made there with MKCALENDAR.
#     With OWNER_PID, it also stops by itself within a second after that process has ended
#     without stopping it (a test that crashed).
#     With DAVICAL_NO_FSYNC=1 in the environment, the cluster writes nothing through to the
#     disk (a test's calendars, gone at the stop anyway): it starts and writes sooner.
#   stop: stops both by their PIDs.
set -euo pipefail
what=${1:-} dir=${2:-} owner=${3:-}
[ -n "$dir" ] && { [ "$what" = start ] || [ "$what" = stop ]; } ||
  { echo "usage: davical-server.sh start DIR [OWNER_PID] | stop DIR" >&2; exit 2; }
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
htdocs=/usr/share/davical/htdocs
as_owner() {
  if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

if [ "$what" = stop ]; then
  if [ -f "$dir/php.pid" ]; then
    kill -- "-$(cat "$dir/php.pid")" 2>/dev/null || true # its workers are in its group
    rm -f "$dir/php.pid"
  fi
  if [ -f "$dir/cluster" ]; then
    cluster=$(cat "$dir/cluster")
    if [ -f "$cluster/pg/postmaster.pid" ]; then
      as_owner "$pgbin/pg_ctl" -D "$cluster/pg" -m fast -w stop > /dev/null 2>&1 ||
        kill "$(head -1 "$cluster/pg/postmaster.pid")" 2>/dev/null || true
    fi
    [ "$cluster" = "$dir" ] || rm -rf "$cluster"
    rm -f "$dir/cluster"
  fi
  exit 0
fi

for need in "$pgbin/initdb" "$htdocs/caldav.php" /usr/share/davical/dba/create-database.sh; do
  [ -e "$need" ] || { echo "davical-server.sh: $need is missing (davical, postgresql)" >&2; exit 2; }
done
command -v php > /dev/null || { echo "davical-server.sh: php is missing (php-cli)" >&2; exit 2; }
mkdir -p "$dir"
cluster=$dir
[ "$(id -u)" = 0 ] && cluster=$(as_owner mktemp -d)
echo "$cluster" > "$dir/cluster"
as_owner mkdir -m 700 "$cluster/sock"
nosync= settings=
[ "${DAVICAL_NO_FSYNC:-}" != 1 ] ||
  { nosync=--no-sync settings=" -c fsync=off -c synchronous_commit=off -c full_page_writes=off"; }
as_owner "$pgbin/initdb" $nosync -D "$cluster/pg" -A trust -E UTF8 --locale=C.UTF-8 > "$dir/initdb.log" 2>&1 ||
  { echo "davical-server.sh: initdb failed: $(tail -2 "$dir/initdb.log")" >&2; exit 1; }
as_owner "$pgbin/pg_ctl" -D "$cluster/pg" -o "-k $cluster/sock -c listen_addresses=$settings" \
  -l "$cluster/postgres.log" -w start > /dev/null ||
  { echo "davical-server.sh: PostgreSQL did not start: $(tail -2 "$cluster/postgres.log")" >&2; exit 1; }
export PGHOST="$cluster/sock"
password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
(umask 077 && printf '%s\n' "$password" > "$dir/password")
# Its own script makes the database, its users and the user admin with that password.
as_owner env PGHOST="$PGHOST" TMPDIR="$cluster" sh /usr/share/davical/dba/create-database.sh \
  davical "$password" > "$dir/create-database.log" 2>&1 < /dev/null ||
  { echo "davical-server.sh: create-database.sh failed: $(tail -3 "$dir/create-database.log")" >&2; exit 1; }

for attempt in 1 2 3 4 5; do
  port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  PHP_CLI_SERVER_WORKERS=8 setsid php -S "127.0.0.1:$port" -t "$htdocs" \
    >> "$dir/server.log" 2>&1 < /dev/null &
  echo $! > "$dir/php.pid"
  for _ in $(seq 100); do
    kill -0 "$(cat "$dir/php.pid")" 2>/dev/null || break
    # Up once it answers on its own log: another program may have taken the port.
    if /usr/bin/python3 -c 'import http.client, sys
c = http.client.HTTPConnection("127.0.0.1", int(sys.argv[1]), timeout=5)
c.request("OPTIONS", "/caldav.php/admin/")
c.getresponse().read()' "$port" 2> /dev/null && grep -q "OPTIONS /caldav.php/admin/" "$dir/server.log"; then
      echo "$port" > "$dir/port"
      if [ -n "$owner" ]; then
        # Ends as soon as the server is stopped; stops it once its owner is gone.
        setsid bash -c 'while [ -f "$2/php.pid" ]; do
            kill -0 "$1" 2> /dev/null || exec bash "$3" stop "$2"
            sleep 1
          done' watch "$owner" "$dir" "$0" > /dev/null 2>&1 < /dev/null &
      fi
      echo "http://127.0.0.1:$port/caldav.php/admin/"
      exit 0
    fi
    sleep 0.05
  done
  kill -- "-$(cat "$dir/php.pid")" 2>/dev/null || true # another program took the port
done
echo "davical-server.sh: PHP's web server did not start: $(tail -2 "$dir/server.log")" >&2
exit 1
