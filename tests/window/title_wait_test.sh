# The title screen waits for its key without waking the program: no timer,
# no look for newly plugged gamepads every few seconds (the input devices
# are watched instead). A key still reaches it at once, and a termination
# signal still ends it while it sleeps.
#   bash title_wait_test.sh /path/to/quenk
set -u
source "$(dirname "$0")/window_session.sh"
source "$(dirname "$0")/window_play.sh"

# Long enough for two of the looks for gamepads that woke it every 3 s.
QUIET_SECONDS=7
# A stray event from the window manager may still come.
MOST_WAKE_UPS=1

export QUENK_DECODER=${QUENK_DECODER:-$(dirname "$(readlink -f "$1")")/decode_screen}
start_session "$1"
trap stop_session EXIT
poll_until 20 title_shown || fail "the title screen did not show"
sleep 1  # the start's own work and the window manager's settle

before=$(wake_ups)
sleep $QUIET_SECONDS
woke=$(($(wake_ups) - before))
[ "$woke" -le $MOST_WAKE_UPS ] || fail "the title woke the program $woke times in $QUIET_SECONDS s"

press space
poll_until 5 instructions_shown || fail "space on the quiet title did not show the instructions"

sleep 1
kill -TERM "$QUENK_PID"
poll_until 5 program_ended || fail "SIGTERM did not end the program waiting for a key"
wait "$QUENK_PID"
status=$?
QUENK_PID=""
[ "$status" -eq $((128 + 15)) ] || fail "SIGTERM ended the program with status $status"
echo "PASS: the title slept $QUIET_SECONDS s with $woke wake-ups, took space, ended on SIGTERM"
