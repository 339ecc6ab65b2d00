#!/usr/bin/env bash
# bench/sync-bench.sh [BUILD-DIR] [FIRST] [LARGE]
# The CalDAV sync against a real Radicale on loopback, with vdirsyncer as the baseline in the
# same run:
#  1. the first sync of FIRST (default 2 000) entries into an empty calendar with velda-tool
#     sync, beside vdirsyncer sync uploading the same events (one file each, as export-ics
#     writes them) into another empty calendar of the same server;
#  2. on a calendar of LARGE (default 10 000) events, a sync after one entry changed: the
#     requests it made (counted in the server's log) and its time, beside a sync with nothing
#     changed.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
first=${2:-2000}
large=${3:-10000}
tool="$build/tools/velda-tool/velda-tool"
for t in radicale vdirsyncer; do
  command -v "$t" >/dev/null || { echo "sync-bench: $t is missing" >&2; exit 2; }
done
[ -x "$tool" ] || { echo "sync-bench: $tool not built" >&2; exit 2; }

work=$(mktemp -d)
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
root="$work/collections/collection-root/u"
for c in velda vdir large; do
  mkdir -p "$root/$c"
  echo '{"tag": "VCALENDAR"}' > "$root/$c/.Radicale.props"
done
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
for _ in $(seq 100); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  sleep 0.1
done
url="http://127.0.0.1:$port/u"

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
now() { date +%s.%N; }
requests() { grep -c " request for " "$work/server.log" || true; }

schedule "$first" "$work/first.txt"
t0=$(now)
"$tool" sync "$work/first.txt" --url "$url/velda/" > /dev/null
t1=$(now)
ours=$(echo "$t1 - $t0" | bc)

# The same events for vdirsyncer, one file each in a folder it uploads.
"$tool" export-ics "$work/first.txt" "$work/first.ics" 2> /dev/null
mkdir -p "$work/vdir" "$work/status"
/usr/bin/python3 - "$work/first.ics" "$work/vdir" <<'PY'
import sys, re
text = open(sys.argv[1], encoding="utf-8").read().replace("\r\n ", "")
head = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\n"
for n, ev in enumerate(re.findall(r"BEGIN:VEVENT\r\n.*?END:VEVENT\r\n", text, re.S)):
    with open("%s/%d.ics" % (sys.argv[2], n), "w", encoding="utf-8", newline="") as f:
        f.write(head + ev + "END:VCALENDAR\r\n")
PY
cat > "$work/vdirsyncer" <<CONF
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
export VDIRSYNCER_CONFIG="$work/vdirsyncer"
vdirsyncer discover > /dev/null 2>&1
t0=$(now)
vdirsyncer sync > /dev/null 2>&1
t1=$(now)
theirs=$(echo "$t1 - $t0" | bc)
echo "first sync of $first entries: velda-tool sync ${ours}s, vdirsyncer sync ${theirs}s," \
  "ratio $(echo "scale=2; $ours / $theirs" | bc) (below 1: faster)"
echo "  events on the server: velda $(ls "$root/velda" | grep -c '\.ics$'), vdirsyncer $(ls "$root/vdir" | grep -c '\.ics$')"

schedule "$large" "$work/large.txt"
"$tool" sync "$work/large.txt" --url "$url/large/" > /dev/null
before=$(requests)
t0=$(now)
"$tool" sync "$work/large.txt" --url "$url/large/" > /dev/null
t1=$(now)
same=$(echo "$t1 - $t0" | bc)
same_requests=$(( $(requests) - before ))
# One entry changed (its text), as another program would change the file.
/usr/bin/python3 - "$work/large.txt" <<'PY'
import sys
p = sys.argv[1]
data = open(p, "rb").read().split(b"\r\n")
mid = len(data) // 2
data[mid] = data[mid][:-1] + b' changed"'
open(p, "wb").write(b"\r\n".join(data))
PY
before=$(requests)
t0=$(now)
out=$("$tool" sync "$work/large.txt" --url "$url/large/")
t1=$(now)
one=$(echo "$t1 - $t0" | bc)
one_requests=$(( $(requests) - before ))
echo "one change on $large events: ${one}s, $one_requests requests ($(echo "$out" | head -1));" \
  "nothing changed: ${same}s, $same_requests requests; ratio $(echo "scale=2; $one / $same" | bc)"
