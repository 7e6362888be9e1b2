# The real binary on a Wayland session with no X server: sway's headless
# backend, screenshots by grim, keys from wtype. The title shows full screen
# and whole, cell for cell; Alt+Enter leaves full screen and comes back; a
# key ends the program from the title with status 0. Every wtype is a
# virtual keyboard that appears while the game runs, the case that crashed
# SDL 2.26's Wayland keyboard (platform/sdl/xkb_guard.h). sway refuses to run
# as root, so as root the session runs as nobody.
#   bash wayland_test.sh /path/to/quenk
set -u
source "$(dirname "$0")/window_session.sh"

TITLE_SCREEN="$(dirname "$0")/title.screen"  # the title, decoded: text, foregrounds, backgrounds
OUTPUT_SIZE=640x480

require_tool sway swaymsg grim wtype convert setpriv python3
program=$(readlink -f "$1")
DECODER=${QUENK_DECODER:-$(dirname "$program")/decode_screen}
[ -x "$DECODER" ] || fail "no screen decoder at $DECODER"

SESSION_DIR=$(mktemp -d)
SWAY_PID=""
stop_wayland() {
  stop_process "$QUENK_PID"
  stop_process "$SWAY_PID"
  rm -rf "$SESSION_DIR"
}
trap stop_wayland EXIT

player=()
[ "$(id -u)" -eq 0 ] && player=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
run="$SESSION_DIR/run"
mkdir -m 700 "$run" "$SESSION_DIR/work"
cp "$program" "$SESSION_DIR/quenk"
printf 'output HEADLESS-1 resolution %s\n' "$OUTPUT_SIZE" >"$SESSION_DIR/sway.config"
[ "$(id -u)" -eq 0 ] && chown -R nobody:nogroup "$SESSION_DIR"

# as_player COMMAND...: COMMAND in the session, without X.
as_player() {
  "${player[@]}" env -u DISPLAY -u SDL_VIDEODRIVER HOME="$SESSION_DIR" XDG_RUNTIME_DIR="$run" \
    ${WAYLAND_NAME:+WAYLAND_DISPLAY="$WAYLAND_NAME"} ${SWAYSOCK:+SWAYSOCK="$SWAYSOCK"} "$@"
}

# start_as_player COMMAND...: as_player in the background, the shell that
# runs it replaced, so that $! is the command's own process (setpriv and
# env replace themselves too) and stopping it stops the command.
start_as_player() {
  exec "${player[@]}" env -u DISPLAY -u SDL_VIDEODRIVER HOME="$SESSION_DIR" XDG_RUNTIME_DIR="$run" \
    ${WAYLAND_NAME:+WAYLAND_DISPLAY="$WAYLAND_NAME"} ${SWAYSOCK:+SWAYSOCK="$SWAYSOCK"} "$@"
}

sway_ready() {
  WAYLAND_NAME=$(cd "$run" && ls wayland-? 2>/dev/null | head -n 1)
  SWAYSOCK=$(ls "$run"/sway-ipc.*.sock 2>/dev/null | head -n 1)
  [ -n "$WAYLAND_NAME" ] && [ -n "$SWAYSOCK" ]
}

WAYLAND_NAME="" SWAYSOCK=""
WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  start_as_player sway -c "$SESSION_DIR/sway.config" >"$SESSION_DIR/sway.log" 2>&1 &
SWAY_PID=$!
poll_until 20 sway_ready || fail "sway did not start: $(tail -n 5 "$SESSION_DIR/sway.log")"

(cd "$SESSION_DIR/work" && start_as_player "$SESSION_DIR/quenk") >"$SESSION_DIR/quenk.log" 2>&1 &
QUENK_PID=$!

# Whether sway shows the program's window (app_id quenk) full screen.
full_screen() {
  as_player swaymsg -t get_tree | python3 -c '
import json, sys
def views(node):
    yield node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        yield from views(child)
sys.exit(0 if any(v.get("app_id") == "quenk" and v.get("fullscreen_mode") == 1
                  for v in views(json.load(sys.stdin))) else 1)'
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

poll_until 20 full_screen || fail "the game did not go full screen: $(cat "$SESSION_DIR/quenk.log")"
poll_until 20 whole_title_shown || title_differs "the title is not whole, full screen"

type_keys -M alt -k Return -m alt
poll_until 10 program_ended && fail "the program ended at Alt+Enter: $(cat "$SESSION_DIR/quenk.log")"
if full_screen; then fail "Alt+Enter did not leave full screen"; fi
type_keys -M alt -k Return -m alt
poll_until 10 full_screen || fail "Alt+Enter twice did not come back to full screen"
poll_until 20 whole_title_shown || title_differs "the title is not whole after Alt+Enter twice"

type_keys -k Escape
poll_until 10 program_ended || fail "Escape on the title did not end the program"
wait "$QUENK_PID"
status=$?
QUENK_PID=""
[ "$status" -eq 0 ] || fail "the program ended with status $status: $(cat "$SESSION_DIR/quenk.log")"
echo "PASS: Wayland without X: the title whole, full screen; Alt+Enter out and back; Escape ends with 0"
