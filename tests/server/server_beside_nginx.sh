# Sourced by the scripts that put nginx beside a real quenk-server on
# loopback (tests/server/nginx_test.sh, bench/board_vs_nginx.sh): a work
# folder cleaned up at exit, free ports, and the server started in it.
# The sourcing script sets `fail MESSAGE` before it calls start_server.
WORK=$(mktemp -d)
server_pid="" nginx_pid=""
cleanup() {
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

# nginx's first line when it runs as root, as the tests may.
nginx_user_line() {
  [ "$(id -u)" -eq 0 ] && echo "user root;"
  return 0
}

# start_server PROGRAM [OPTIONS...]: the server on a port of its choosing,
# its store in $WORK/store (as root it runs as nobody, in a folder of
# nobody's); sets server_pid and server_port.
start_server() {
  local program=$1
  shift
  mkdir "$WORK/store"
  local as_user=()
  if [ "$(id -u)" -eq 0 ]; then
    chmod 711 "$WORK"
    chown nobody "$WORK/store"
    as_user=(--user nobody)
  fi
  "$program" --db "$WORK/store/scores.sqlite" --listen 127.0.0.1 --port 0 "$@" "${as_user[@]}" \
    >"$WORK/server.out" 2>"$WORK/server.log" &
  server_pid=$!
  for _ in $(seq 100); do
    grep -q listening "$WORK/server.out" 2>/dev/null && break
    sleep 0.1
  done
  server_port=$(sed -n 's|.*listening on http://127.0.0.1:\([0-9]*\)/.*|\1|p' "$WORK/server.out")
  [ -n "$server_port" ] || fail "the server did not start: $(cat "$WORK/server.out" "$WORK/server.log")"
}
