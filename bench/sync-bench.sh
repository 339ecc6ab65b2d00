#!/usr/bin/env bash
# bench/sync-bench.sh [--server radicale|xandikos|davical] [BUILD-DIR] [FIRST] [LARGE]
# The CalDAV sync against a real server on loopback, Radicale (the default), Xandikos or DAViCal
# (started here with a storage folder of its own, stopped by its PID; DAViCal through
# tests/sync/davical-server.sh, with a login), with vdirsyncer as the baseline on the same
# server in the same run:
#  1. the first sync of FIRST (default 2 000) entries into an empty calendar with velda-tool
#     sync, beside vdirsyncer sync uploading the same events (one .ics file each, as export-ics
#     writes them, in a filesystem storage) into another empty calendar of the same server;
#     both calendars are counted on the server afterwards;
#  2. on a calendar of LARGE (default 10 000) events, a sync after one entry changed in the
#     file: the requests it made (counted in the server's log) and its time, beside a sync with
#     nothing changed and velda-tool's start with a read of the same file; then a sync after
#     an entry changed as the organizer changes it (sent as a change of the same event), and
#     after an event changed on the server by another device. The
#     calendar is filled by writing the events straight into the server's storage (for
#     Xandikos, committed to the calendar's git repository); the first sync then finds each
#     entry's event there and sends nothing. DAViCal keeps its events in PostgreSQL: there the
#     first sync uploads them, and another sync follows before the timings.
# Of each sync's time, the server's CPU time (from /proc: for DAViCal, PHP's workers and
# PostgreSQL's processes) and velda-tool's (user and system) are told apart; with Radicale,
# also the time its log gives each answer.
set -euo pipefail
server=radicale
if [ "${1:-}" = --server ]; then
  server=${2:-}
  shift 2
fi
case "$server" in
  radicale | xandikos | davical) ;;
  *) echo "sync-bench: --server radicale, xandikos or davical, not '$server'" >&2; exit 2 ;;
esac
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
first=${2:-2000}
large=${3:-10000}
tool="$build/tools/velda-tool/velda-tool"
needs=(vdirsyncer bc git)
if [ "$server" = davical ]; then needs+=(php); else needs+=("$server"); fi
for t in "${needs[@]}"; do
  command -v "$t" >/dev/null || { echo "sync-bench: $t is missing" >&2; exit 2; }
done
[ -x "$tool" ] || { echo "sync-bench: $tool not built" >&2; exit 2; }

work=$(mktemp -d)
server_pid=""
cleanup() {
  [ "$server" != davical ] || "$here/../tests/sync/davical-server.sh" stop "$work/davical"
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
calendars=(velda vdir large)
login=() # velda-tool's
export SYNC_BENCH_AUTH="" # the login of this script's own requests (dav below)
if [ "$server" = davical ]; then
  base=$("$here/../tests/sync/davical-server.sh" start "$work/davical")
  port=$(cat "$work/davical/port")
  url=${base%/}
  login=(--user admin --password-command "cat $work/davical/password")
  SYNC_BENCH_AUTH="admin:$(cat "$work/davical/password")"
  request_line="]: [A-Z]* /caldav.php/"
elif [ "$server" = radicale ]; then
  root="$work/collections/collection-root/u"
  url="http://127.0.0.1:$port/u"
  for c in "${calendars[@]}"; do
    mkdir -p "$root/$c"
    echo '{"tag": "VCALENDAR"}' > "$root/$c/.Radicale.props"
  done
  # The server as it comes, but for the address, the storage and a log line per request.
  cat > "$work/config" <<CONF
[server]
hosts = 127.0.0.1:$port
[auth]
type = none
[rights]
type = authenticated
[storage]
filesystem_folder = $work/collections
[logging]
level = info
CONF
  radicale -C "$work/config" 2> "$work/server.log" &
  server_pid=$!
  request_line=" request for "
else
  # As it comes, but for the address and the storage; it logs a line per request, without
  # the time it took.
  root="$work/store/user/calendars"
  url="http://127.0.0.1:$port/user/calendars"
  xandikos -d "$work/store" --autocreate -l 127.0.0.1 -p "$port" > "$work/server.log" 2>&1 &
  server_pid=$!
  request_line="aiohttp.access:"
fi
for _ in $(seq 100); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  sleep 0.1
done
log="$work/server.log"
[ "$server" != davical ] || log="$work/davical/server.log"
path=${url#http://127.0.0.1:$port}
# One request of this script's own: dav VERB PATH [HEADER: VALUE]..., with the body on stdin;
# prints the answer's body, and fails unless its status is 2xx. With SYNC_BENCH_TIMED set, the
# request's seconds go into $work/timed. The script's Python steps take request() from it.
cat > "$work/dav.py" <<'PY'
import base64, http.client, os, sys, time

def request(verb, path, body=None, headers={}, want=range(200, 300)):
    """The answer to one request with the script's login, and its body."""
    headers = dict(headers)
    if os.environ.get("SYNC_BENCH_AUTH"):
        headers["Authorization"] = "Basic " + base64.b64encode(
            os.environ["SYNC_BENCH_AUTH"].encode()).decode()
    c = http.client.HTTPConnection("127.0.0.1", int(os.environ["SYNC_BENCH_PORT"]))
    t0 = time.monotonic()
    c.request(verb, path, body, headers)
    r = c.getresponse()
    answer = r.read()
    if os.environ.get("SYNC_BENCH_TIMED"): # the request's time, connection and all
        with open(os.path.join(os.path.dirname(__file__), "timed"), "w") as f:
            f.write("%.3f" % (time.monotonic() - t0))
    if r.status not in want:
        sys.exit("sync-bench: %s %s: HTTP %d" % (verb, path, r.status))
    return r, answer

if __name__ == "__main__":
    _, answer = request(sys.argv[1], sys.argv[2], sys.stdin.buffer.read() or None,
                           dict(h.split(": ", 1) for h in sys.argv[3:]))
    sys.stdout.buffer.write(answer)
PY
export SYNC_BENCH_PORT=$port PYTHONPATH="$work"
dav() { /usr/bin/python3 "$work/dav.py" "$@"; }
if [ "$server" != radicale ]; then
  for c in "${calendars[@]}"; do
    dav MKCALENDAR "$path/$c/" < /dev/null > /dev/null
  done
fi

# A schedule of n entries over a few years, some timed, as people keep them.
schedule() {
  /usr/bin/python3 - "$1" "$2" <<'PY'
import sys
n, path = int(sys.argv[1]), sys.argv[2]
items = ["仕事", "家", "", "病院"]
with open(path, "wb") as f:
    for i in range(n):
        y, m, d = 2020 + i // 3000 % 6, 1 + i // 250 % 12, 1 + i % 28
        text = ("PM%d:%02d 会議 %d" % (1 + i % 11, i % 60, i)) if i % 3 == 0 else "予定 %d" % i
        f.write(('"%04d/%02d/%02d","%s","%s"\r\n' % (y, m, d, items[i % 4], text)).encode("cp932"))
PY
}
# Splits an export into one calendar object per event, n.ics in a folder, each with the
# export's calendar lines. The file is read as bytes: its lines end in CR LF.
split_events() {
  /usr/bin/python3 - "$1" "$2" <<'PY'
import sys, re
data = open(sys.argv[1], "rb").read()
head = data[:data.index(b"BEGIN:VEVENT\r\n")]
events = re.findall(rb"BEGIN:VEVENT\r\n.*?END:VEVENT\r\n", data, re.S)
for n, ev in enumerate(events):
    with open("%s/%d.ics" % (sys.argv[2], n), "wb") as f:
        f.write(head + ev + b"END:VCALENDAR\r\n")
print(len(events))
PY
}
now() { date +%s.%N; }
since() { echo "$(now) - $1" | bc; }
requests() { grep -c -- "$request_line" "$log" || true; }
# The server's CPU time so far, in seconds: user and system of all its threads, and of the
# children it waited for (PostgreSQL's backend of each of DAViCal's requests).
clock_ticks=$(getconf CLK_TCK)
server_pids() {
  if [ "$server" = davical ]; then
    local postmaster
    postmaster=$(head -1 "$(cat "$work/davical/cluster")/pg/postmaster.pid")
    pgrep -g "$(cat "$work/davical/php.pid")" || true
    echo "$postmaster"
    pgrep -P "$postmaster" || true
  else
    echo "$server_pid"
  fi
}
server_cpu() {
  local stats=() p
  for p in $(server_pids); do
    [ -r "/proc/$p/stat" ] && stats+=("/proc/$p/stat")
  done
  cat "${stats[@]}" 2> /dev/null | awk -v hz="$clock_ticks" '{ sub(/^.*\) /, "")
    t += $12 + $13 + $14 + $15 } END { printf "%.3f", t / hz }'
}
# Runs velda-tool sync ARGS... > OUT: sets took (wall seconds), own (velda-tool's CPU seconds),
# asked (requests the server logged), busy (the server's CPU seconds).
timed_sync() {
  local out=$1 t0 before cpu0 times
  shift
  before=$(requests)
  cpu0=$(server_cpu)
  t0=$(now)
  times=$( { TIMEFORMAT='%3U %3S'; time "$tool" sync "$@" "${login[@]}" > "$out"; } 2>&1 )
  took=$(since "$t0")
  asked=$(( $(requests) - before ))
  busy=$(echo "$(server_cpu) - $cpu0" | bc)
  own=$(echo "${times% *} + ${times#* }" | bc)
}
# One sync of the large calendar, its output in $work/NAME.out and its figures kept as NAME
# (seconds), NAME_requests, NAME_busy, NAME_own and NAME_answers.
large_sync() { # NAME
  local mark
  mark=$(requests)
  timed_sync "$work/$1.out" "$work/large.txt" --url "$url/large/"
  printf -v "$1" %s "$took"
  printf -v "$1_requests" %s "$asked"
  printf -v "$1_busy" %s "$busy"
  printf -v "$1_own" %s "$own"
  printf -v "$1_answers" %s "$(answers "$mark")"
}
# What the server's log says of the requests after the first n: each one's verb and seconds,
# then the time the server kept the sync waiting (the first answer alone, then the longest of
# those sent together after it: the server takes one write at a time, so the last of them
# waited for the others).
server_time() {
  awk -v n="$1" '/ request for / { seen++ } / response status for / && seen > n {
      for (i = 1; i < NF; i++) {
        if ($i == "response") verb = $(i - 1)
        if ($i == "in" && $(i + 2) ~ /^seconds/) t = $(i + 1)
      }
      list = list sprintf("%s%s %.3f s", k++ ? ", " : "", verb, t)
      if (k == 1) first = t; else if (t > rest) rest = t
    } END { printf "%.3f (%s)", first + rest, list }' "$log"
}
# The paths of calendar $1's events, as the server lists them.
hrefs() {
  echo '<propfind xmlns="DAV:"><prop><getetag/></prop></propfind>' |
    dav PROPFIND "$path/$1/" "Depth: 1" "Content-Type: application/xml" |
    /usr/bin/python3 -c 'import re, sys, urllib.parse
for h in re.findall(rb"<(?:\w+:)?href>([^<]*\.ics)</", sys.stdin.buffer.read()):
    print(urllib.parse.urlsplit(h.decode()).path)'
}
on_server() { hrefs "$1" | wc -l; }
# Where the log gives it (Radicale), the server's answers to the requests after the first n.
answers() {
  if [ "$server" = radicale ]; then
    local t
    t=$(server_time "$1")
    echo "    the server's answers (its log) ${t%% *} s: ${t#* }"
  fi
}
# Another client writes an event into calendar $1 and deletes it again.
write_and_delete() {
  /usr/bin/python3 - "$path/$1/sync-bench-warm.ics" <<'PY'
import sys
from dav import request
ics = ("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:sync-bench\r\nBEGIN:VEVENT\r\n"
       "UID:sync-bench-warm\r\nDTSTAMP:20240101T000000Z\r\nDTSTART;VALUE=DATE:20240101\r\n"
       "SUMMARY:warm\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")
request("PUT", sys.argv[1], ics, {"Content-Type": "text/calendar"}, want=(201,))
request("DELETE", sys.argv[1], want=(204,))
PY
}
verdict() { if [ "$(echo "$1" | bc)" = 1 ]; then echo ok; else echo MISS; fi; }
fail() { echo "sync-bench: $*" >&2; exit 1; }

# 1. The first sync of FIRST entries, ours and vdirsyncer's.
schedule "$first" "$work/first.txt"
"$tool" export-ics "$work/first.txt" "$work/first.ics" > /dev/null
mkdir -p "$work/vdir" "$work/status"
made=$(split_events "$work/first.ics" "$work/vdir")
[ "$made" = "$first" ] || fail "export-ics gave $made events for $first entries"

timed_sync "$work/ours.out" "$work/first.txt" --url "$url/velda/"
ours=$took ours_requests=$asked ours_busy=$busy ours_own=$own
ours_events=$(on_server velda)

cat > "$work/vdirsyncer.conf" <<CONF
[general]
status_path = "$work/status/"
[pair bench]
a = "local"
b = "remote"
collections = null
[storage local]
type = "filesystem"
path = "$work/vdir/"
fileext = ".ics"
[storage remote]
type = "caldav"
url = "$url/vdir/"
CONF
if [ "$server" = davical ]; then
  cat >> "$work/vdirsyncer.conf" <<CONF
username = "admin"
password.fetch = ["command", "cat", "$work/davical/password"]
CONF
fi
export VDIRSYNCER_CONFIG="$work/vdirsyncer.conf"
vdirsyncer discover > "$work/discover.log" 2>&1 || fail "vdirsyncer discover: $(tail -3 "$work/discover.log")"
before=$(requests)
cpu0=$(server_cpu)
t0=$(now)
theirs_cpu=$( { TIMEFORMAT='%3U %3S'; time vdirsyncer sync > "$work/vdirsyncer.log" 2>&1; } 2>&1 ) ||
  fail "vdirsyncer sync: $(tail -3 "$work/vdirsyncer.log")"
theirs=$(since "$t0")
theirs_requests=$(( $(requests) - before ))
theirs_busy=$(echo "$(server_cpu) - $cpu0" | bc)
theirs_own=$(echo "${theirs_cpu% *} + ${theirs_cpu#* }" | bc)
theirs_events=$(on_server vdir)
[ "$ours_events" = "$first" ] || fail "velda-tool sync left $ours_events of $first events on the server"
[ "$theirs_events" = "$first" ] || fail "vdirsyncer left $theirs_events of $first events on the server"

ratio=$(echo "scale=2; $ours / $theirs" | bc)
echo "$server: first sync of $first entries into an empty calendar ($first events on the server after each)"
printf "  velda-tool sync  %8.2f s  %6.1f ms/event  %5d requests; CPU: the server %.2f s, velda-tool %.2f s\n" \
  "$ours" "$(echo "$ours * 1000 / $first" | bc -l)" "$ours_requests" "$ours_busy" "$ours_own"
printf "  vdirsyncer sync  %8.2f s  %6.1f ms/event  %5d requests; CPU: the server %.2f s, vdirsyncer %.2f s\n" \
  "$theirs" "$(echo "$theirs * 1000 / $first" | bc -l)" "$theirs_requests" "$theirs_busy" "$theirs_own"
echo "  ratio velda-tool / vdirsyncer ${ratio}x (target <= 1x) $(verdict "$ratio <= 1")"

# 2. One change on a calendar of LARGE events.
schedule "$large" "$work/large.txt"
"$tool" export-ics "$work/large.txt" "$work/large.ics" > /dev/null
if [ "$server" != davical ]; then
  made=$(split_events "$work/large.ics" "$root/large")
  [ "$made" = "$large" ] || fail "export-ics gave $made events for $large entries"
fi
if [ "$server" = xandikos ]; then
  git -C "$root/large" -c user.name=sync-bench -c user.email=sync-bench@localhost add -A
  git -C "$root/large" -c user.name=sync-bench -c user.email=sync-bench@localhost commit -q -m fill
  # At its first write into a calendar the server reads every event there (for their UIDs)
  # and keeps what it read: another client's write does that before the timings.
  write_and_delete large
fi
t0=$(now)
# The server reads every event once here (it keeps what it read for later): no time limit.
"$tool" sync "$work/large.txt" --url "$url/large/" --timeout 3600 "${login[@]}" > "$work/setup.out"
setup=$(since "$t0")
if [ "$server" = davical ]; then
  grep -q "^sent: $large added, 0 changed, 0 deleted" "$work/setup.out" ||
    fail "the first sync of the large calendar: $(head -2 "$work/setup.out")"
  # The changes since the token of before the upload are the whole upload: the next sync
  # takes them in once.
  "$tool" sync "$work/large.txt" --url "$url/large/" --timeout 3600 "${login[@]}" > "$work/settle.out"
  grep -q "^sent: 0 added, 0 changed, 0 deleted" "$work/settle.out" ||
    fail "the sync after the upload sent events: $(head -2 "$work/settle.out")"
else
  grep -q "^sent: 0 added, 0 changed, 0 deleted" "$work/setup.out" ||
    fail "the first sync of the large calendar sent events: $(head -2 "$work/setup.out")"
fi

large_sync same
# The cheapest question whether anything changed, this script's own request: the calendar's
# ctag (PROPFIND, Depth 0). No sync can take less of the server than one such answer.
echo '<propfind xmlns="DAV:" xmlns:CS="http://calendarserver.org/ns/"><prop><CS:getctag/></prop></propfind>' |
  SYNC_BENCH_TIMED=1 dav PROPFIND "$path/large/" "Depth: 0" "Content-Type: application/xml" > /dev/null
ask_ctag=$(cat "$work/timed")
# One entry changed (its text), as another program would change the file: the event goes as a
# deletion and an addition.
/usr/bin/python3 - "$work/large.txt" <<'PY'
import sys
p = sys.argv[1]
data = open(p, "rb").read().split(b"\r\n")
mid = len(data) // 2
data[mid] = data[mid][:-1] + b' changed"'
open(p, "wb").write(b"\r\n".join(data))
PY
large_sync one
# Another entry changed as the organizer changes it: the edit (old entry, new entry) waits in
# the state file beside the schedule until a sync sends it as a change of the same event.
/usr/bin/python3 - "$work/large.txt" <<'PY'
import base64, sys
p = sys.argv[1]
lines = open(p + ".sync", "rb").read().rstrip(b"\n").split(b"\n")
events = [l for l in lines if l.startswith((b"event ", b"wrote "))]
old = base64.b64decode(events[len(events) // 3].split(b" ")[4])
date, item, text = old.split(b"|", 2)
line = b'"%s","%s","%s"' % (date, item.rstrip(b" "), text)
data = open(p, "rb").read()
assert line in data
open(p, "wb").write(data.replace(line, line[:-1] + b' edited"', 1))
lines.append(b"carry " + base64.b64encode(old) + b" " + base64.b64encode(old + b" edited"))
open(p + ".sync", "wb").write(b"\n".join(lines) + b"\n")
PY
large_sync edit
grep -q "^sent: 0 added, 1 changed, 0 deleted" "$work/edit.out" ||
  fail "the organizer's edit did not go as a change: $(head -1 "$work/edit.out")"
# An event changed on the server by another device (its summary, sent with the ETag it had):
# the sync takes it as a change of that entry.
there=$(hrefs large | sort | sed -n "$(( large / 2 + 7 ))p")
/usr/bin/python3 - "$there" <<'PY'
import sys
from dav import request
answer, body = request("GET", sys.argv[1], want=(200,))
lines = body.split(b"\r\n")
i = next(n for n, l in enumerate(lines) if l.startswith(b"SUMMARY:"))
lines[i] += b" there"
request("PUT", sys.argv[1], b"\r\n".join(lines),
        {"Content-Type": "text/calendar", "If-Match": answer.getheader("ETag")}, want=(201, 204))
PY
large_sync there
grep -q "^took: 0 added, 1 changed, 0 deleted" "$work/there.out" ||
  fail "the change on the server did not come as a change: $(sed -n 2p "$work/there.out")"
[ "$(on_server large)" = "$large" ] || fail "the large calendar holds $(on_server large) events"
# velda-tool's start and a read of the same file, without the network.
t0=$(now)
"$tool" day "$work/large.txt" 2020/01/01 > /dev/null
start=$(since "$t0")

# Where the time of one sync went: CPU of the server and of velda-tool; the rest is waiting
# (the two taking turns on loopback, process starts, the disk).
split() {
  printf "    CPU: the server %.3f s, velda-tool %.3f s\n" "$1" "$2"
}
# The figures of the sync NAME (large_sync) against the target for one change.
report_change() { # NAME
  local requests="$1_requests" busy="$1_busy" own="$1_own" answers="$1_answers"
  printf "  requests         %5d (target <= 5) %s\n" "${!requests}" "$(verdict "${!requests} <= 5")"
  printf "  time             %8.3f s (target <= 0.5 s) %s\n" "${!1}" "$(verdict "${!1} <= 0.5")"
  split "${!busy}" "${!own}"
  [ -z "${!answers}" ] || echo "${!answers}"
}
echo "$server: one change on a calendar of $large events ($(head -1 "$work/one.out"))"
report_change one
printf "    velda-tool's start and a read of the file %.3f s (velda-tool day)\n" "$start"
printf "  nothing changed  %8.3f s, %d requests; ratio one change / nothing changed %.2fx\n" \
  "$same" "$same_requests" "$(echo "$one / $same" | bc -l)"
split "$same_busy" "$same_own"
printf "    one PROPFIND of the calendar's ctag alone (no sync) %.3f s\n" "$ask_ctag"
[ -z "$same_answers" ] || echo "$same_answers"
echo "$server: one change made in the organizer on the same calendar ($(head -1 "$work/edit.out"))"
report_change edit
echo "$server: one event changed on the server by another device ($(sed -n 2p "$work/there.out"))"
report_change there
if [ "$server" = davical ]; then
  printf "  (filling: first sync uploading the %d events %.2f s)\n" "$large" "$setup"
else
  printf "  (filling: first sync with every event already on the server %.2f s)\n" "$setup"
fi
