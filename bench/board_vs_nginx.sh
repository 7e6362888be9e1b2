#!/usr/bin/env bash
# The table read against a static file: quenk-server's /api/board (20 rows)
# and nginx serving the same bytes from a file, each driven by Debian's wrk
# with 64 keep-alive connections, in one run on the same machine.
#   bench/board_vs_nginx.sh BUILD_DIR [SECONDS]
# BUILD_DIR holds quenk_test_server (the server with the stand-in verifier,
# so that 20 rows can be filled at once; the table's path is the real one),
# e.g. build/release after
#   cmake --build --preset release --target quenk_test_server
set -euo pipefail
BUILD=${1:?usage: board_vs_nginx.sh BUILD_DIR [SECONDS]}
SECONDS_EACH=${2:-15}
CONNECTIONS=64
ROWS=20
for tool in wrk nginx curl python3; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/install-deps test)" >&2; exit 1; }
done
SERVER="$BUILD/tests/server/quenk_test_server"
[ -x "$SERVER" ] || { echo "no $SERVER: build the target quenk_test_server" >&2; exit 1; }
fail() { echo "$*" >&2; exit 1; }
source "$(dirname "$0")/../tests/server/server_beside_nginx.sh"
mkdir "$WORK/www"
start_server "$SERVER" --submissions-per-minute 1000
base="http://127.0.0.1:$server_port"
for i in $(seq $ROWS); do
  curl -sf -o /dev/null -H 'Content-Type: application/octet-stream' \
    --data-binary "FAKE version=0.1.0 score=$((i * 10)) stage=2 ticks=900 nonce=$i" \
    "$base/api/runs?name=Player$i" || { echo "submission $i refused" >&2; exit 1; }
done
curl -sf -o "$WORK/www/board.json" "$base/api/board?limit=$ROWS"

nginx_port=$(free_port)
cat >"$WORK/nginx.conf" <<CONF
$(nginx_user_line)
worker_processes auto;
pid $WORK/nginx.pid;
error_log $WORK/nginx-error.log;
events { worker_connections 1024; }
http {
  access_log off;
  default_type application/json;
  server { listen 127.0.0.1:$nginx_port; root $WORK/www; }
}
CONF
nginx -c "$WORK/nginx.conf" -p "$WORK" -g 'daemon off;' 2>"$WORK/nginx.err" &
nginx_pid=$!
for _ in $(seq 50); do
  curl -sf -o /dev/null "http://127.0.0.1:$nginx_port/board.json" && break
  sleep 0.1
done

cmp -s "$WORK/www/board.json" <(curl -sf "$base/api/board?limit=$ROWS") ||
  { echo "the table changed between reads" >&2; exit 1; }
echo "GET /api/board?limit=$ROWS: $(stat -c %s "$WORK/www/board.json") bytes," \
  "$CONNECTIONS keep-alive connections, ${SECONDS_EACH} s each, $(nproc) cores"
run() {  # NAME URL
  echo "--- $1"
  wrk -t2 -c$CONNECTIONS -d"${SECONDS_EACH}s" --latency "$2" | tee "$WORK/$1.txt" |
    grep -E 'Requests/sec|Socket errors|Non-2xx|  (50|99)%|requests in'
}
run nginx "http://127.0.0.1:$nginx_port/board.json"
run quenk-server "$base/api/board?limit=$ROWS"
ratio=$(awk '/Requests\/sec/ { print $2 }' "$WORK/quenk-server.txt" "$WORK/nginx.txt" |
  paste -sd' ' | awk '{ printf "%.2f", $1 / $2 }')
echo "quenk-server / nginx requests a second: $ratio"
