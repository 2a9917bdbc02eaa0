#!/usr/bin/env bash
# The board's speed against nginx serving the same bytes as static files, in one run, on the
# full-capacity folder with 10 000 substitutes (loopback only). Prints the figures of README.md.
#   bench/board_bench.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
seconds=${2:-10}
for v in $(env | grep -i '_proxy=' | cut -d= -f1); do unset "$v"; done
cmake --build "$build" -j4 --target rotamint-board rotamint-cli rotamint_full_folder >/dev/null
work=$(mktemp -d /tmp/rotamint-board-bench.XXXXXX)
board_pid=""; nginx_pid=""
cleanup() {
  [ -n "$board_pid" ] && kill "$board_pid" 2>/dev/null || true
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
ROTAMINT_BENCH_SUBSTITUTES=10000 "$build/bench/rotamint_full_folder" "$work"
data=$work/TobanData

free_port() { /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
rss_kib() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }

"$build/board/rotamint-board" --data "$data" --listen 127.0.0.1:0 2>"$work/board.log" &
board_pid=$!
for _ in $(seq 200); do grep -q 'on http://' "$work/board.log" && break; sleep 0.05; done
bport=$(grep -o '127.0.0.1:[0-9]*' "$work/board.log" | head -1 | cut -d: -f2)
B=http://127.0.0.1:$bport
member=1
feed=/feeds/members/$member.ics
today=$(date +%F)

# The same bytes as static files for nginx.
mkdir -p "$work/www/feeds/members" "$work/www/api" "$work/nginx/logs"
curl -sf "$B$feed" -o "$work/www$feed"
curl -sf "$B/api/on-duty?date=$today" -o "$work/www/api/on-duty.json"
curl -sf "$B/?date=$today&group=0" -o "$work/www/day.html"
nport=$(free_port)
user=""; [ "$(id -u)" -eq 0 ] && user="user root;"
cat >"$work/nginx/nginx.conf" <<CONF
$user
worker_processes 1;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/logs/error.log;
events { worker_connections 1024; }
http {
  client_body_temp_path $work/nginx/body; proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi; uwsgi_temp_path $work/nginx/uwsgi; scgi_temp_path $work/nginx/scgi;
  access_log off; sendfile on; tcp_nopush on; keepalive_requests 100000;
  types { text/calendar ics; application/json json; text/html html; }
  server { listen 127.0.0.1:$nport; root $work/www; }
}
CONF
/usr/sbin/nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" &
nginx_pid=$!
N=http://127.0.0.1:$nport
for _ in $(seq 200); do curl -sf "$N$feed" -o /dev/null && break; sleep 0.05; done
cmp "$work/www$feed" <(curl -sf "$N$feed") >/dev/null
cmp "$work/www$feed" <(curl -sf "$B$feed") >/dev/null

detag=$(curl -sfI "$B$feed" | tr -d '\r' | awk -F': ' 'tolower($1)=="etag" {print $2}')
netag=$(curl -sfI "$N$feed" | tr -d '\r' | awk -F': ' 'tolower($1)=="etag" {print $2}')

# wrk's requests per second and its 99th percentile.
run_wrk() {
  local out
  out=$(wrk -t4 -c50 -d"${seconds}s" --latency "$@")
  local rps p99 reqs
  rps=$(awk '/^Requests\/sec/ {print $2}' <<<"$out")
  p99=$(awk '$1=="99%" {print $2}' <<<"$out")
  reqs=$(awk '/requests in/ {print $1}' <<<"$out")
  echo "$rps $p99 $reqs"
}
echo "feed: $(stat -c %s "$work/www$feed") bytes; on-duty JSON: $(stat -c %s "$work/www/api/on-duty.json") bytes;" \
     "day page of group 0: $(stat -c %s "$work/www/day.html") bytes"
rss0=$(rss_kib "$board_pid")
printf '%-28s %14s %10s   %14s %10s\n' case "board req/s" "board p99" "nginx req/s" "nginx p99"
total=0
for case in feed json page 304; do
  case $case in
    feed) b=("$B$feed"); n=("$N$feed") ;;
    json) b=("$B/api/on-duty?date=$today"); n=("$N/api/on-duty.json") ;;
    page) b=("$B/?date=$today&group=0"); n=("$N/day.html") ;;
    304)  b=(-H "If-None-Match: $detag" "$B$feed"); n=(-H "If-None-Match: $netag" "$N$feed") ;;
  esac
  read -r brps bp99 breqs < <(run_wrk "${b[@]}")
  read -r nrps np99 _ < <(run_wrk "${n[@]}")
  total=$((total + breqs))
  printf '%-28s %14s %10s   %14s %10s\n' "$case" "$brps" "$bp99" "$nrps" "$np99"
done
rss1=$(rss_kib "$board_pid")
echo "board resident memory: $((rss0 / 1024)) MiB after the load, $((rss1 / 1024)) MiB after $total requests"

# The first answer after a change of the folder (a new snapshot and the member's feed) against
# the whole rotamint-cli ics process for the same member and range.
window=$(curl -sf "$B/api/status" | /usr/bin/python3 -c 'import json,sys; print(json.load(sys.stdin)["feedStamp"])')
from=$(date -d "$today -31 days" +%F); to=$(date -d "$today +400 days" +%F)
first=()
for i in 1 2 3 4 5; do
  cp -p "$data/member.txt" "$data/member.txt.new" && mv "$data/member.txt.new" "$data/member.txt"
  touch "$data/member.txt"
  sleep 1.1
  first+=("$(curl -sf -o /dev/null -w '%{time_total}' "$B$feed")")
done
cli=()
for i in 1 2 3 4 5; do
  TIMEFORMAT=%3R
  cli+=("$({ time "$build/cli/rotamint-cli" --data "$data" ics $member --from "$from" --to "$to" --now "$window" >/dev/null; } 2>&1)")
done
echo "first answer after a change (s): ${first[*]}"
echo "rotamint-cli ics, whole process (s): ${cli[*]}"
echo "board resident memory at the end: $(( $(rss_kib "$board_pid") / 1024 )) MiB"
