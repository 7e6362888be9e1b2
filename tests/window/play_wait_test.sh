# In play the program wakes no more often while the display sends events
# than without them: the game reads keys only when a tick's pause ends, so
# the pause sleeps through them. Keys typed meanwhile still reach the game.
#   bash play_wait_test.sh /path/to/quenk
set -u
source "$(dirname "$0")/window_session.sh"
source "$(dirname "$0")/window_play.sh"

QUIET_SECONDS=3
# Typed keys the game ignores in play, as fast as a keyboard repeats.
TAPS=120
TAP_GAP_MS=20
# The look after the burst, a stray event from the window manager. Waking
# for the events would add one for nearly every tap.
SPARE_WAKE_UPS=6
DRAIN_SECONDS=1

now_ms() {
  echo $(($(date +%s%N) / 1000000))
}

# On the window's framebuffer: the renderer's frames each wait for the
# server, so there the count would follow the trucks driving by.
export QUENK_PRESENTER=framebuffer
export QUENK_DECODER=${QUENK_DECODER:-$(dirname "$(readlink -f "$1")")/decode_screen}
start_session "$1"
trap stop_session EXIT
start_stage_1
activate_window || fail "could not activate the window"
sleep 1

before=$(wake_ups)
start=$(now_ms)
sleep $QUIET_SECONDS
quiet=$(($(wake_ups) - before))
quiet_ms=$(($(now_ms) - start))

before=$(wake_ups)
start=$(now_ms)
xdotool key --delay $TAP_GAP_MS --repeat $TAPS x
woke=$(($(wake_ups) - before))
taps_ms=$(($(now_ms) - start))
most=$((quiet * taps_ms / quiet_ms + SPARE_WAKE_UPS))
[ "$woke" -le $most ] ||
  fail "$TAPS taps in $taps_ms ms woke the program $woke times (at most $most; $quiet in $quiet_ms ms without)"

# The game keeps one typed key a tick and drops the rest: an Escape reaching
# it in the same tick as the last taps would go with them. A second lets the
# taps drain first, as a player's pause would.
sleep $DRAIN_SECONDS
press Escape
poll_until 5 dialog_shown || fail "Escape after the taps did not show the quit dialog"
echo "PASS: $TAPS taps in $taps_ms ms woke the program $woke times ($quiet in $quiet_ms ms without); Escape still reached the game"
