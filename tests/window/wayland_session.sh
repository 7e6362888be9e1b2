# A Wayland session with no X server for the Wayland tests: sway's headless
# backend, screenshots by grim, keys from wtype. sway refuses to run as
# root, so as root the session runs as nobody. Sourced after
# window_session.sh:
#   start_wayland_session /path/to/quenk
# Everything started here is stopped on exit, by process id.

TITLE_SCREEN="$(dirname "${BASH_SOURCE[0]}")/title.screen"  # the title, decoded
OUTPUT_SIZE=640x480

SWAY_PID=""
WAYLAND_NAME=""
SWAYSOCK=""
player=()

stop_wayland() {
  stop_process "$QUENK_PID"
  stop_process "$SWAY_PID"
  if [ -n "$SESSION_DIR" ]; then rm -rf "$SESSION_DIR"; fi
}

# as_player COMMAND...: COMMAND in the session, without X.
as_player() {
  "${player[@]}" env -u DISPLAY -u SDL_VIDEODRIVER HOME="$SESSION_DIR" XDG_RUNTIME_DIR="$SESSION_DIR/run" \
    ${WAYLAND_NAME:+WAYLAND_DISPLAY="$WAYLAND_NAME"} ${SWAYSOCK:+SWAYSOCK="$SWAYSOCK"} "$@"
}

# start_as_player COMMAND...: as_player in the background, the shell that
# runs it replaced, so that $! is the command's own process (setpriv and
# env replace themselves too) and stopping it stops the command.
start_as_player() {
  exec "${player[@]}" env -u DISPLAY -u SDL_VIDEODRIVER HOME="$SESSION_DIR" XDG_RUNTIME_DIR="$SESSION_DIR/run" \
    ${WAYLAND_NAME:+WAYLAND_DISPLAY="$WAYLAND_NAME"} ${SWAYSOCK:+SWAYSOCK="$SWAYSOCK"} "$@"
}

sway_ready() {
  WAYLAND_NAME=$(cd "$SESSION_DIR/run" && ls wayland-? 2>/dev/null | head -n 1)
  SWAYSOCK=$(ls "$SESSION_DIR/run"/sway-ipc.*.sock 2>/dev/null | head -n 1)
  [ -n "$WAYLAND_NAME" ] && [ -n "$SWAYSOCK" ]
}

# Skips unless the session's tools are here; starts sway on a headless
# output and copies the program into the session, where start_game runs it.
start_wayland_session() {
  require_tool sway swaymsg grim wtype convert setpriv python3
  local program
  program=$(readlink -f "$1")
  DECODER=${QUENK_DECODER:-$(dirname "$program")/decode_screen}
  [ -x "$DECODER" ] || fail "no screen decoder at $DECODER"
  SESSION_DIR=$(mktemp -d)
  trap stop_wayland EXIT
  [ "$(id -u)" -eq 0 ] && player=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  mkdir -m 700 "$SESSION_DIR/run" "$SESSION_DIR/work"
  cp "$program" "$SESSION_DIR/quenk"
  printf 'output HEADLESS-1 resolution %s\n' "$OUTPUT_SIZE" >"$SESSION_DIR/sway.config"
  [ "$(id -u)" -eq 0 ] && chown -R nobody:nogroup "$SESSION_DIR"
  WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    start_as_player sway -c "$SESSION_DIR/sway.config" >"$SESSION_DIR/sway.log" 2>&1 &
  SWAY_PID=$!
  poll_until 20 sway_ready || fail "sway did not start: $(tail -n 5 "$SESSION_DIR/sway.log")"
}

# Starts the program in the session's working directory.
start_game() {
  (cd "$SESSION_DIR/work" && start_as_player "$SESSION_DIR/quenk") >"$SESSION_DIR/quenk.log" 2>&1 &
  QUENK_PID=$!
}

# The whole output, decoded: the game full screen fills it.
whole_title_shown() {
  local shot="$SESSION_DIR/title"
  as_player grim "$shot.png" 2>/dev/null || return 1
  convert "$shot.png" -depth 8 "rgb:$shot.rgb" || return 1
  "$DECODER" "$shot.rgb" "${OUTPUT_SIZE%x*}" "${OUTPUT_SIZE#*x}" >"$shot.txt" 2>"$shot.log" &&
    cmp -s "$shot.txt" "$TITLE_SCREEN"
}

title_differs() {
  echo "The title as decoded, against $TITLE_SCREEN:" >&2
  diff "$SESSION_DIR/title.txt" "$TITLE_SCREEN" >&2
  fail "$1"
}

# type_keys WTYPE-ARGUMENTS...: a virtual keyboard that appears, types, and
# goes. Until the program has bound the new keyboard, which takes a round
# trip, keys typed on it reach nobody: it waits a little first, and after.
KEYBOARD_WAIT_MS=500
type_keys() {
  program_running || fail "the program ended before the keys: $(cat "$SESSION_DIR/quenk.log")"
  as_player wtype -s $KEYBOARD_WAIT_MS "$@" -s $KEYBOARD_WAIT_MS || fail "wtype $* failed"
}
