# The real binary in a virtual X display, from its first start to play: the
# hi-score file made at the first start, the title screen, a close request
# through the window manager refused, the instructions, stage 1 with its
# scene, letters, status lines and a truck driving in, the hoist under held
# arrow keys stopping at the rail's ends, and a grip and a release.
#   bash stage_start_test.sh /path/to/quenk
set -u
source "$(dirname "$0")/window_session.sh"
source "$(dirname "$0")/window_play.sh"
require_tool wmctrl

RIGHT_END=35
LEFT_END=5

# The title banner: QUENK in five boxes of five columns, each drawn with its
# own letter.
banner_shown() {
  local row box letter boxes="Q:4 U:11 E:18 N:25 K:32" text
  for box in $boxes; do
    letter=${box%:*}
    text=""
    for ((row = 9; row <= 13; row++)); do text+=$(cells $row "${box#*:}" 5); done
    [ -z "$(echo "$text" | tr -d " $letter")" ] && [[ "$text" == *"$letter"* ]] || return 1
  done
  for ((row = 9; row <= 13; row++)); do [ "$(cells $row 1 3)" = "   " ] || return 1; done
}

hiscore_file_made() {
  [ -f "$SESSION_DIR/work/hiscore.txt" ]
}

start_session "$1"

poll_until 20 title_shown || fail "the title screen did not show"
banner_shown || fail "the title banner does not spell QUENK in its five boxes"
[ -z "$(row_text 1 | tr -d ' ')" ] || fail "row 1 of the title is not blank"
poll_until 10 hiscore_file_made || fail "no hiscore.txt in the working directory"
printf 'hi-score\r\n 1000\r\n' | cmp -s - "$SESSION_DIR/work/hiscore.txt" ||
  fail "hiscore.txt at the first start: $(od -c "$SESSION_DIR/work/hiscore.txt")"

# The close button: the window manager asks the window to close
# (WM_DELETE_WINDOW), which the game takes as a key the title ignores.
wmctrl -c quenk || fail "wmctrl could not ask the window to close"
if poll_until 2 program_ended; then fail "the close request ended the program"; fi
title_shown || fail "the close request changed the title screen"

press space
poll_until 10 instructions_shown || fail "space on the title did not show the instructions"
shows 4 18 "   QUENK can move    " && shows 24 1 "    Move other letters first if they   " ||
  fail "the instructions' texts are wrong"
# The first truck drives for at least six ticks from the start of the stage
# (it may stop as early as column 7), so the stage's first moments are
# grabbed at once and read later.
press n
DRIVE_GRABS=8
for ((shot = 1; shot <= DRIVE_GRABS; shot++)); do
  grab drive$shot
  sleep 0.04
done
poll_until 10 stage_shown 01 || fail "a key on the instructions did not start stage 1"

# The scene: rail, ground, status lines, the hoist at its start, and the
# three letters of stage 1 somewhere on the field (left of the scenery),
# each once.
shows 3 5 "┌┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┐" || fail "no rail along row 3"
shows 27 1 "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓" || fail "no ground on row 27"
shows 2 2 "Score  00000000     Hi-Score  00001000" || fail "the score line is wrong"
[[ "$(cells 29 2 8)" =~ ^Time\ 0[67][0-9]$ ]] || fail "the clock line is wrong"
[ "$(head_position)" = "5 $LEFT_END" ] || fail "the hoist does not start at column $LEFT_END"
field=""
for ((row = 7; row <= 24; row++)); do field+="$(cells $row 1 36)"$'\n'; done
for letter in A B C; do
  [ "$(echo "$field" | tr -cd "$letter" | wc -c)" -eq 1 ] || fail "not one $letter on the field"
done
[ -z "$(echo "$field" | tr -d ' ABC' | tr -d '\n')" ] || fail "more than the letters on the field"
[ "$(backgrounds 10 1 40)" = "$(printf '9%.0s' {1..40})" ] || fail "stage 1 is not light blue"

# A truck drives in from the left: its cab (a cell all in colour 11) moves
# right from one grab to the next.
cabs=""
for ((shot = 1; shot <= DRIVE_GRABS; shot++)); do
  if read_grab drive$shot && shows 29 32 "Stage 01" && cab=$(cab_column); then cabs+=" $cab"; fi
done
[ "$(echo $cabs | tr ' ' '\n' | sort -n | tr '\n' ' ')" = "${cabs# } " ] &&
  [ "$(echo $cabs | tr ' ' '\n' | sort -u | wc -l)" -ge 2 ] ||
  fail "no truck driving in: its cab at columns$cabs"
look stage

# The hoist under a held arrow key: it runs along the rail and stops at the
# end, and stays there while the key is still held.
head_at() {
  look hoist && [ "$(head_column)" = "$1" ]
}
columns_passed=""
head_passes_to() {
  look hoist || return 1
  local column
  column=$(head_column) || return 1
  [[ " $columns_passed " == *" $column "* ]] || columns_passed+=" $column"
  [ "$column" = "$1" ]
}
key_down Right
poll_until 15 head_passes_to $RIGHT_END || { key_up Right; fail "the hoist did not reach column $RIGHT_END"; }
sleep 0.5
head_at $RIGHT_END || { key_up Right; fail "the hoist did not stop at column $RIGHT_END"; }
key_up Right
# One column a tick: a look on the way sees it somewhere between the ends,
# and never going back.
[ "$(echo $columns_passed | tr ' ' '\n' | sort -n | tr '\n' ' ')" = "${columns_passed# } " ] &&
  [ "$(echo $columns_passed | wc -w)" -ge 3 ] ||
  fail "the hoist did not run along the rail: columns$columns_passed"
key_down Left
poll_until 15 head_at $LEFT_END || { key_up Left; fail "the hoist did not return to column $LEFT_END"; }
sleep 0.5
head_at $LEFT_END || { key_up Left; fail "the hoist did not stop at column $LEFT_END"; }
key_up Left

# A grip: the player lowers the claw onto a letter and presses the space
# bar; the claw closes around it (and is lifted off the bottom row, where a
# passing truck would take the due letter). A press of the space bar opens
# it again, leaving the letter where it was.
play_until grip 60
look grip
position=$(head_position) || fail "no hoist after the grip"
row=${position% *} column=${position#* }
claw=$(cells $((row + 1)) $((column - 1)) 3)
[[ "$claw" =~ ^\\[A-C]/$ ]] || fail "the claw does not hold a letter: '$claw'"
letter=${claw:1:1}
letter_colour=$(foregrounds $((row + 1)) "$column" 1)
claw_open() {
  look release && shows $((row + 1)) $((column - 1)) "/$letter\\"
}
key_down space
poll_until 5 claw_open || { key_up space; fail "the space bar did not open the claw"; }
key_up space
[ "$(foregrounds $((row + 1)) "$column" 1)" = "$letter_colour" ] ||
  fail "the released $letter changed its colour"
program_running || fail "the program ended"
echo "PASS: hi-score file, title, close refused, instructions, stage 1, truck (cab at$cabs), hoist limits, grip and release"
