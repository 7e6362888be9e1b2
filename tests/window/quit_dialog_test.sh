# The quit dialog in the real window: Escape during a stage opens it over
# the field and stops the clock, N closes it and puts back the cells it
# covered, and Escape then Y ends the game and shows the title screen.
#   bash quit_dialog_test.sh /path/to/quenk
set -u
source "$(dirname "$0")/window_session.sh"
source "$(dirname "$0")/window_play.sh"

DIALOG_ROWS="14 15 16"

# The 13 cells under the dialog on each of its rows, with their foregrounds.
dialog_area() {
  local row
  for row in $DIALOG_ROWS; do echo "$(cells $row 14 13)|$(foregrounds $row 14 13)"; done
}

area_restored() {
  look restored && [ "$(dialog_area)" = "$field_under_dialog" ]
}

start_session "$1"
start_stage_1
look field
field_under_dialog=$(dialog_area)

press Escape
poll_until 5 dialog_shown || fail "Escape did not open the quit dialog"
clock=$(cells 29 2 8)
sleep 2.5
dialog_shown || fail "the quit dialog did not stay open"
[ "$(cells 29 2 8)" = "$clock" ] || fail "the clock ran on under the dialog: $clock, then $(cells 29 2 8)"

press n
poll_until 5 area_restored || fail "N did not close the dialog and put back the field"
stage_shown 01 || fail "the stage did not go on after N"

press Escape
poll_until 5 dialog_shown || fail "Escape did not open the quit dialog again"
press y
poll_until 10 title_shown || fail "Y did not end the game and show the title"
program_running || fail "the program ended instead of showing the title"
printf 'hi-score\r\n 1000\r\n' | cmp -s - "$SESSION_DIR/work/hiscore.txt" ||
  fail "a game of no points changed hiscore.txt: $(od -c "$SESSION_DIR/work/hiscore.txt")"
echo "PASS: quit dialog opened, clock held, N restored the field, Y back to the title"
