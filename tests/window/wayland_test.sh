# The real binary on a Wayland session with no X server
# (wayland_session.sh). The title shows full screen and whole, cell for
# cell; Alt+Enter leaves full screen and comes back; a key ends the program
# from the title with status 0. Every wtype is a virtual keyboard that
# appears while the game runs and types once the game has bound it
# (wayland_new_keyboard_test.sh types on one as it appears).
#   bash wayland_test.sh /path/to/quenk
set -u
source "$(dirname "$0")/window_session.sh"
source "$(dirname "$0")/wayland_session.sh"

start_wayland_session "$1"
start_game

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
