# A keyboard that appears with a key already down, on Wayland with no X
# server (wayland_session.sh): the game lives on. wtype's virtual keyboard
# presses its key at once, often before the game has bound the new keyboard
# (`wtype -k space` crashed the game in 4 of 6 runs); then the compositor
# names the key as held when the keyboard enters, before it names the
# layout, and SDL 2.26 looks the key up in layout -1 (none yet), which
# Debian 12's libxkbcommon wrapped past the key's layouts: SIGSEGV, most
# times (platform/sdl/xkb_guard.h). Here the game is held still until the
# keyboard is there, its key down, as a busy machine holds it. What lies
# past the layouts varies, so several rounds are played; a round ends with
# Escape typed once the keyboard is bound, and every round must end with
# status 0.
#   bash wayland_new_keyboard_test.sh /path/to/quenk
set -u
source "$(dirname "$0")/window_session.sh"
source "$(dirname "$0")/wayland_session.sh"

ROUNDS=6
HELD_MS=1000  # the key stays down while the game binds the keyboard

start_wayland_session "$1"

virtual_keyboard_present() {
  as_player swaymsg -t get_inputs | grep -q '"type": "keyboard"'
}

# The key goes down as the keyboard appears, while the game is stopped.
hold_key_as_keyboard_appears() {
  kill -STOP "$QUENK_PID"
  as_player wtype -P Escape -s $HELD_MS -p Escape &
  local typist=$!
  poll_until 10 virtual_keyboard_present
  local present=$?
  kill -CONT "$QUENK_PID"
  [ $present -eq 0 ] || fail "wtype's keyboard did not appear"
  wait $typist || fail "wtype failed"
}

escape_ends_it() {
  as_player wtype -s $KEYBOARD_WAIT_MS -k Escape -s $KEYBOARD_WAIT_MS 2>/dev/null
  program_ended
}

signalled=()
for round in $(seq $ROUNDS); do
  start_game
  poll_until 20 whole_title_shown || title_differs "round $round: the title is not whole, full screen"
  hold_key_as_keyboard_appears
  poll_until 20 escape_ends_it || fail "round $round: Escape on the title did not end the program"
  wait "$QUENK_PID"
  status=$?
  QUENK_PID=""
  if [ "$status" -gt 128 ]; then
    signalled+=("round $round: SIG$(kill -l $((status - 128)))")
  elif [ "$status" -ne 0 ]; then
    fail "round $round: the program ended with status $status"
  fi
done
[ ${#signalled[@]} -eq 0 ] ||
  fail "the program died by a signal in ${#signalled[@]} of $ROUNDS rounds (${signalled[*]})"
echo "PASS: a keyboard appearing with a key down, $ROUNDS rounds: the game lived on, Escape ended it with 0"
