# CPU used by the real binary while its screen does not change: the title
# screen under Xvfb, over 10 seconds, as a share of one core. The target is
# under 2 %; the script fails above it.
#   bash idle_cpu.sh /path/to/quenk
set -u
source "$(dirname "$0")/../tests/window/window_session.sh"

MEASURE_SECONDS=10
TARGET_PERCENT=2

title_shown() {
  decode_window "$SESSION_DIR/title" &&
    [ "$(screen_line "$SESSION_DIR/title" 23)" = "            press space key" ]
}

# User plus system time of the program, in clock ticks.
cpu_ticks() {
  awk '{print $14 + $15}' "/proc/$QUENK_PID/stat"
}

start_session "$1"
poll_until 20 title_shown || fail "the title screen did not show"
before=$(cpu_ticks)
sleep "$MEASURE_SECONDS"
after=$(cpu_ticks)
percent=$(awk -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" -v s=$MEASURE_SECONDS \
  'BEGIN {printf "%.2f", 100 * t / hz / s}')
echo "idle CPU on the title screen: $percent % of one core over $MEASURE_SECONDS s" \
  "($((after - before)) ticks)"
press Escape
poll_until 10 program_ended || fail "Escape did not end the program"
awk -v p="$percent" -v target=$TARGET_PERCENT 'BEGIN {exit !(p < target)}' ||
  fail "above the target of $TARGET_PERCENT %"
