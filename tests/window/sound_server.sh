# A PulseAudio sound server with a null sink, as a desktop has one, for the
# window tests and scripts/measure; sourced.
#   source sound_server.sh
#   start_sound_server || ...   # says why on stderr when it cannot
#   (programs started now find it through PULSE_SERVER)
#   stop_sound_server           # by process id; safe to call twice
# The server runs as a plain user, as on a desktop (nobody when this runs as
# root, since PulseAudio is not meant to run as root outside system mode),
# in a runtime directory of its own. It lets in clients of any user, since
# the programs it serves here may run as another (root).

SOUND_SERVER_TOOLS=(pulseaudio pactl)
SOUND_SERVER_USER=nobody
SOUND_SERVER_START_SECONDS=10
SOUND_DIR=""
SOUND_SERVER_PID=""

sound_server_answers() {
  pactl info >/dev/null 2>&1
}

# Waits for the server to answer, a tenth of a second at a time, while it runs.
wait_for_sound_server() {
  local tries=$((SOUND_SERVER_START_SECONDS * 10))
  until sound_server_answers; do
    kill -0 "$SOUND_SERVER_PID" 2>/dev/null && [ $tries -gt 0 ] || return 1
    sleep 0.1
    tries=$((tries - 1))
  done
}

start_sound_server() {
  local tool as_user=()
  for tool in "${SOUND_SERVER_TOOLS[@]}"; do
    command -v "$tool" >/dev/null ||
      { echo "$tool is not installed (Debian: pulseaudio; scripts/install-deps test)" >&2; return 1; }
  done
  SOUND_DIR=$(mktemp -d)
  if [ "$(id -u)" -eq 0 ]; then
    chown "$SOUND_SERVER_USER:" "$SOUND_DIR"
    as_user=(setpriv --reuid="$SOUND_SERVER_USER" --regid="$(id -g "$SOUND_SERVER_USER")" --clear-groups)
  fi
  "${as_user[@]}" env -u PULSE_SERVER HOME="$SOUND_DIR" XDG_RUNTIME_DIR="$SOUND_DIR" \
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --system=false \
    -L module-null-sink -L "module-native-protocol-unix socket=$SOUND_DIR/pulse/native auth-anonymous=1" \
    --log-target=file:"$SOUND_DIR/pulse.log" 2>"$SOUND_DIR/start.log" &
  SOUND_SERVER_PID=$!
  export PULSE_SERVER=unix:$SOUND_DIR/pulse/native
  # SDL then picks its driver as it would on a desktop, and finds the server.
  unset SDL_AUDIODRIVER
  wait_for_sound_server && return 0
  echo "pulseaudio did not start: $(cat "$SOUND_DIR"/*.log 2>/dev/null)" >&2
  stop_sound_server
  return 1
}

# Stops the server politely, then for certain, and removes its directory.
# Safe under `set -e` (scripts/measure): a kill or wait that finds the
# server gone already is no failure.
stop_sound_server() {
  local tries=50
  if [ -n "$SOUND_SERVER_PID" ]; then
    kill "$SOUND_SERVER_PID" 2>/dev/null || true
    while kill -0 "$SOUND_SERVER_PID" 2>/dev/null && [ $tries -gt 0 ]; do
      sleep 0.1
      tries=$((tries - 1))
    done
    kill -9 "$SOUND_SERVER_PID" 2>/dev/null || true
    wait "$SOUND_SERVER_PID" 2>/dev/null || true
  fi
  if [ -n "$SOUND_DIR" ]; then rm -rf "$SOUND_DIR"; fi
  SOUND_SERVER_PID=""
  SOUND_DIR=""
  unset PULSE_SERVER
}
