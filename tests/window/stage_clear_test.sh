# A whole stage played in the real window: the window player reads the
# decoded window and holds keys until stage 1 is cleared; the tally shows,
# stage 2 starts, and closing the terminal the game was started from
# (SIGHUP) in the middle of stage 2 still writes the new best score over the
# lower one that hiscore.txt held at the start.
#   bash stage_clear_test.sh /path/to/quenk
set -u
source "$(dirname "$0")/window_session.sh"
source "$(dirname "$0")/window_play.sh"

# Stage 1's clock starts at 70 seconds and gains 5 for each letter.
PLAY_SECONDS=90

before_start() {
  printf 'hi-score\r\n 100\r\n' >"$1/hiscore.txt"
}

hiscore_written() {
  printf 'hi-score\r\n %d\r\n' "$((10#$score))" | cmp -s - "$SESSION_DIR/work/hiscore.txt"
}

start_session "$1"
start_stage_1
shows 2 21 " Hi-Score  00000100" || fail "the hi-score from hiscore.txt is not shown"

# The tally counts for a second or two; it is grabbed at once, read later.
play_until tally $PLAY_SECONDS
grab tally && read_grab tally || fail "could not read the tally"
shows 12 15 " Stage Clear " || fail "no Stage Clear panel"
[[ "$(cells 17 13 18)" =~ ^\ Time\ x\ 10\ =\ \ *[0-9]+\ $ ]] || fail "no time line in the tally"

poll_until 20 stage_shown 02 || fail "stage 2 did not start after the tally"
score=$(cells 2 9 8)
[ "$((10#$score))" -gt 100 ] || fail "stage 1 scored only $score"
shows 2 21 " Hi-Score  $score" || fail "the hi-score did not follow the score $score"

kill -HUP "$QUENK_PID"
wait "$QUENK_PID"
status=$?
QUENK_PID=""
[ "$status" -eq $((128 + 1)) ] || fail "SIGHUP ended the program with status $status"
hiscore_written ||
  fail "hiscore.txt does not hold the score $score: $(od -c "$SESSION_DIR/work/hiscore.txt")"
echo "PASS: stage 1 cleared in the window, tally, stage 2, SIGHUP saved $((10#$score))"
