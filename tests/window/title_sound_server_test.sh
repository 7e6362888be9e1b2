# With a sound server running (PulseAudio with a null sink, as a desktop
# has one) the title still sleeps: no audio thread waits on the server for
# a beep that may never come (an open device's thread woke some 366 times a
# second, 1.8 % of a core, before the device was opened only for a beep).
#   bash title_sound_server_test.sh /path/to/quenk
set -u
source "$(dirname "$0")/window_session.sh"
source "$(dirname "$0")/window_play.sh"
source "$(dirname "$0")/sound_server.sh"
require_tool "${SOUND_SERVER_TOOLS[@]}"

QUIET_SECONDS=7
# Every thread's wake-ups together: a sanitizer's runtime keeps a thread of
# its own waking ten times a second; an audio thread would wake hundreds.
MOST_WAKE_UPS=$((QUIET_SECONDS * 12))

start_sound_server || fail "no sound server"
trap stop_sound_server EXIT  # start_session's own trap stops it too

all_wake_ups() {
  cat /proc/"$QUENK_PID"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ {n += $2} END {print n}'
}

export QUENK_DECODER=${QUENK_DECODER:-$(dirname "$(readlink -f "$1")")/decode_screen}
start_session "$1"
poll_until 20 title_shown || fail "the title screen did not show"
sleep 1

before=$(all_wake_ups)
sleep $QUIET_SECONDS
woke=$(($(all_wake_ups) - before))
threads=$(ls /proc/"$QUENK_PID"/task | wc -l)
[ "$woke" -le $MOST_WAKE_UPS ] ||
  fail "with a sound server the title woke the program's $threads threads $woke times in $QUIET_SECONDS s"
leave_from_title
echo "PASS: with a sound server the title's $threads threads woke $woke times in $QUIET_SECONDS s"
