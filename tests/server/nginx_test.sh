#!/usr/bin/env bash
# The nginx site file an operator installs, in front of a real quenk-server
# on loopback: over TLS the page, the API and a submission are answered
# through it, the board the second time from nginx's cache, and plain HTTP
# is sent to HTTPS. The file is used as shipped; only its ports, certificate
# and cache folder are changed to the test's.
#   bash nginx_test.sh /path/to/quenk-server /path/to/recording.qrec
set -u
SKIP_STATUS=77
fail() {
  echo "FAIL: $*" >&2
  [ -f "$WORK/nginx-error.log" ] && tail -n 20 "$WORK/nginx-error.log" >&2
  [ -f "$WORK/server.log" ] && tail -n 20 "$WORK/server.log" >&2
  exit 1
}
skip() { echo "SKIP: $*" >&2; exit $SKIP_STATUS; }
for tool in nginx openssl curl python3; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-deps test)"
done
SERVER=$1
RECORDING=$2
SITE_FILE="$(dirname "$0")/../../data/nginx/quenk-server.conf"
source "$(dirname "$0")/server_beside_nginx.sh"
start_server "$SERVER" --behind-proxy

openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 \
  -keyout "$WORK/key.pem" -out "$WORK/cert.pem" 2>/dev/null || fail "openssl made no certificate"
https_port=$(free_port)
http_port=$(free_port)
mkdir "$WORK/cache"
sed -e "s|127.0.0.1:8080|127.0.0.1:$server_port|" \
  -e "s|listen 443 |listen 127.0.0.1:$https_port |" -e "/listen \[::\]/d" \
  -e "s|listen 80;|listen 127.0.0.1:$http_port;|" \
  -e "s|/etc/ssl/certs/ssl-cert-snakeoil.pem|$WORK/cert.pem|" \
  -e "s|/etc/ssl/private/ssl-cert-snakeoil.key|$WORK/key.pem|" \
  -e "s|/var/cache/nginx/quenk-server|$WORK/cache|" "$SITE_FILE" >"$WORK/site.conf"
cat >"$WORK/nginx.conf" <<CONF
$(nginx_user_line)
worker_processes 1;
pid $WORK/nginx.pid;
error_log $WORK/nginx-error.log;
events { worker_connections 64; }
http {
  access_log off;
  client_body_temp_path $WORK/body;
  proxy_temp_path $WORK/proxy;
  include $WORK/site.conf;
}
CONF
nginx -t -c "$WORK/nginx.conf" -p "$WORK" >"$WORK/nginx-t.log" 2>&1 || fail "nginx -t: $(cat "$WORK/nginx-t.log")"
nginx -c "$WORK/nginx.conf" -p "$WORK" -g 'daemon off;' 2>>"$WORK/nginx-error.log" &
nginx_pid=$!

base="https://127.0.0.1:$https_port"
fetch() { curl -sk --max-time 10 "$@"; }
for _ in $(seq 50); do
  fetch -o /dev/null "$base/api/health" && break
  sleep 0.1
done

[ "$(fetch -o /dev/null -w '%{http_code}' "$base/api/health")" = 200 ] || fail "no health through nginx"
fetch "$base/scores/" | grep -qi '<html' || fail "the leaderboard page is not served through nginx"
redirect=$(curl -s -o /dev/null -w '%{http_code} %{redirect_url}' "http://127.0.0.1:$http_port/scores/")
[[ "$redirect" == "301 https://"* ]] || fail "plain HTTP is not sent to HTTPS: $redirect"

first=$(fetch -D - -o /dev/null "$base/api/board" | tr -d '\r' | sed -n 's/^X-Cache-Status: //Ip')
second=$(fetch -D - -o /dev/null "$base/api/board" | tr -d '\r' | sed -n 's/^X-Cache-Status: //Ip')
[ "$first" = MISS ] && [ "$second" = HIT ] || fail "the board is not cached: $first then $second"

# A submission reaches the server with the body whole; whatever the server
# judges of it, its answer comes back as JSON.
answer=$(fetch -X POST --data-binary @"$RECORDING" -H 'Content-Type: application/octet-stream' \
  "$base/api/runs?name=Proxy%20Player")
echo "$answer" | python3 -c 'import json,sys; d=json.load(sys.stdin); assert "id" in d or "error" in d' ||
  fail "a submission through nginx got: $answer"
echo "PASS: page, API and a submission through nginx over TLS; the board cached ($first, $second)"
