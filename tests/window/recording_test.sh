# Recording in the real window: stage 1 played whole by the window player
# with --record, then quit in stage 2; --verify proves the score the window
# showed, --replay shows the same game in the window (faster on "f") to the
# same stage 2 and score, and Escape ends a replay at once. A daily
# challenge names its day in the window title, records itself, keeps its
# best score in daily.txt and leaves hiscore.txt alone.
#   bash recording_test.sh /path/to/quenk
set -u
source "$(dirname "$0")/window_session.sh"
source "$(dirname "$0")/window_play.sh"

PLAY_SECONDS=90
REPLAY_SECONDS=120
keep=$(mktemp -d)
trap 'stop_session; rm -rf "$keep"' EXIT

end_with_status() {
  local want=$1 status
  poll_until 20 program_ended || fail "the program did not end"
  wait "$QUENK_PID"
  status=$?
  QUENK_PID=""
  [ "$status" -eq "$want" ] || fail "the program ended with status $status, not $want"
}

# quit_game: Escape and Y in a stage; the title shows again.
quit_game() {
  press Escape
  poll_until 10 look_for_quit || fail "Escape did not ask to quit"
  press y
  poll_until 20 title_shown || fail "Y did not end the game"
}

screen_stands_still() {
  look before && cp "$SHOT.txt" "$SESSION_DIR/before_copy.txt" && sleep 1.5 && look after &&
    cmp -s "$SESSION_DIR/before_copy.txt" "$SHOT.txt"
}

look_for_quit() {
  look quit && [ -n "$(grep -F 'QUIT? [Y/N]' "$SHOT.txt" | head -n 1)" ]
}

# --- Record a game ---------------------------------------------------------------
start_session "$1" --record game.qrec
start_stage_1
play_until tally $PLAY_SECONDS
poll_until 20 stage_shown 02 || fail "stage 2 did not start after the tally"
score=$(cells 2 9 8)
[ "$((10#$score))" -gt 0 ] || fail "stage 1 scored nothing"
quit_game
leave_from_title
cp "$SESSION_DIR/work/game.qrec" "$keep/" || fail "no recording was written"
stop_session

# --- Verify it ---------------------------------------------------------------------
"$1" --verify "$keep/game.qrec" >"$keep/verify.txt" 2>&1 ||
  fail "--verify refused the recording: $(cat "$keep/verify.txt")"
grep -qx "score $((10#$score))" "$keep/verify.txt" ||
  fail "--verify did not find the score $score: $(cat "$keep/verify.txt")"
grep -qx "stage 2" "$keep/verify.txt" || fail "--verify did not reach stage 2: $(cat "$keep/verify.txt")"

# --- Watch it ------------------------------------------------------------------------
before_start() { cp "$keep/game.qrec" "$1/"; }
TITLE_NOTE=replay start_session "$1" --replay game.qrec
poll_until 20 stage_shown 01 || fail "the replay did not show stage 1"
press f f f
# At 8x the replay's stage takes seconds, but each tick still draws through
# the presenter: on a loaded machine (the renderer under Mesa's software
# rasteriser) it has taken near a minute, so the bound is twice that.
poll_until $REPLAY_SECONDS stage_shown 02 || fail "the replay did not reach stage 2"
# The game's last screen stays until a key: stage 2 with the score it was
# quit with, its clock stopped.
poll_until 60 screen_stands_still || fail "the replay's last screen did not stay"
stage_shown 02 || fail "the replay did not end in stage 2"
shows 2 9 "$score" || fail "the replay ended with $(cells 2 9 8), not $score"
press space
end_with_status 0
stop_session

TITLE_NOTE=replay start_session "$1" --replay game.qrec
poll_until 20 stage_shown 01 || fail "the replay did not show stage 1"
press Escape
end_with_status 0
stop_session
unset -f before_start

# --- The daily challenge ------------------------------------------------------------
day=$(date -u +%Y-%m-%d)
TITLE_NOTE="daily challenge $day" start_session "$1" --daily
start_stage_1
quit_game
leave_from_title
[ -f "$SESSION_DIR/work/daily-$day.qrec" ] || fail "the daily game was not recorded: $(ls "$SESSION_DIR/work")"
[ -f "$SESSION_DIR/work/daily.txt" ] || fail "no daily.txt"
[ ! -e "$SESSION_DIR/work/hiscore.txt" ] || fail "the daily challenge wrote hiscore.txt"
"$1" --verify "$SESSION_DIR/work/daily-$day.qrec" >"$keep/daily.txt" 2>&1 ||
  fail "--verify refused the daily game: $(cat "$keep/daily.txt")"
grep -qx "day $day" "$keep/daily.txt" || fail "the daily recording does not name $day"
echo "PASS: recorded in the window (score $((10#$score)), $(stat -c %s "$keep/game.qrec") bytes," \
  "$(sed -n 's/^ticks //p' "$keep/verify.txt") ticks), verified, replayed, daily of $day"
