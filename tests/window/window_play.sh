# Helpers for the window tests that play: reading cells off the decoded
# screen, holding keys down, getting from the title to a stage, and the
# window player. Source window_session.sh first.
#   source window_session.sh; source window_play.sh

# Columns are counted in characters of the decoded text, which is UTF-8.
export LC_ALL=C.UTF-8

WINDOW_PLAYER=""
SHOT=""  # the prefix of the last screen read by look

TEXT_ROWS=30
BACKGROUND_LINES_START=62  # line 62 + row of the decoded file: that row's backgrounds
FOREGROUND_LINES_START=31

HEAD="┌┴┐"

# look NAME: decodes the window into $SESSION_DIR/NAME.txt and makes it the
# screen the readers below look at.
look() {
  SHOT="$SESSION_DIR/$1"
  decode_window "$SHOT"
}

# grab NAME: the window's picture, decoded later by read_grab: a grab takes
# a few hundredths of a second where decoding may take a second, so grabs
# in quick succession catch what moves.
grab() {
  find_window && xwd -id "$QUENK_WINDOW" -silent >"$SESSION_DIR/$1.xwd" 2>/dev/null
}

# read_grab NAME: decodes a grab and makes it the screen the readers look at.
read_grab() {
  SHOT="$SESSION_DIR/$1"
  local size
  size=$(convert "xwd:$SHOT.xwd" -format '%wx%h' info:) || return 1
  convert "xwd:$SHOT.xwd" -depth 8 "rgb:$SHOT.rgb" || return 1
  "$DECODER" "$SHOT.rgb" "${size%x*}" "${size#*x}" >"$SHOT.txt" 2>"$SHOT.log"
}

# row_text ROW: the row of the last look, blanks kept.
row_text() {
  sed -n "$1p" "$SHOT.txt"
}

# cells ROW COLUMN COUNT: COUNT cells of the last look from (ROW, COLUMN).
cells() {
  local line
  line=$(row_text "$1")
  echo "${line:$(($2 - 1)):$3}"
}

# foregrounds ROW COLUMN COUNT / backgrounds ROW COLUMN COUNT: their colours,
# one hexadecimal digit each ("." for a cell of one colour).
foregrounds() {
  local line
  line=$(sed -n "$((FOREGROUND_LINES_START + $1))p" "$SHOT.txt")
  echo "${line:$(($2 - 1)):$3}"
}

backgrounds() {
  local line
  line=$(sed -n "$((BACKGROUND_LINES_START + $1))p" "$SHOT.txt")
  echo "${line:$(($2 - 1)):$3}"
}

# shows ROW COLUMN TEXT: the last look has TEXT at (ROW, COLUMN).
shows() {
  [ "$(cells "$1" "$2" "${#3}")" = "$3" ]
}

# head_position: "ROW COLUMN" of the hoist's head (its middle cell) in the
# last look; fails when there is none.
head_position() {
  local row line before
  for ((row = 4; row <= 23; row++)); do
    line=$(row_text "$row")
    before=${line%%"$HEAD"*}
    if [ "$before" != "$line" ]; then
      echo "$row $((${#before} + 2))"
      return 0
    fi
  done
  return 1
}

head_column() {
  local position
  position=$(head_position) || return 1
  echo "${position#* }"
}

# cab_column: the column of the truck's cab (a cell all in colour 11 on row
# 25) in the last look; fails when no cab shows.
cab_column() {
  local line before
  line=$(backgrounds 25 1 37)
  before=${line%%b*}
  [ "$before" != "$line" ] && echo $((${#before} + 1))
}

# Screens, each a test of a fresh look.
title_shown() {
  look title && shows 23 1 "            press space key" &&
    shows 17 1 "      *** free movement version ***"
}

instructions_shown() {
  look instructions && shows 12 18 "   use SPACE KEY to   " &&
    shows 29 1 "             be careful !"
}

# stage_shown NUMBER: the stage's status line, the rail and the hoist.
stage_shown() {
  look stage && shows 29 32 "Stage $1" && shows 3 5 "┌┬" && head_position >/dev/null
}

# Holding a key down for as long as it takes: the game reads held keys once
# per tick, so a tap may fall between two reads; a key held until its
# effect shows is seen for certain.
key_down() {
  activate_window || fail "could not activate the window"
  xdotool keydown "$1"
}

key_up() {
  xdotool keyup "$1"
}

# From the title screen of a fresh program to stage 1 in play.
start_stage_1() {
  poll_until 20 title_shown || fail "the title screen did not show"
  press space
  poll_until 10 instructions_shown || fail "space on the title did not show the instructions"
  press n
  poll_until 10 stage_shown 01 || fail "a key on the instructions did not start stage 1"
}

# The quit dialog, over the middle of the field.
dialog_shown() {
  look dialog && shows 14 14 "┌───────────┐" && shows 15 14 "│QUIT? [Y/N]│" &&
    shows 16 14 "└───────────┘"
}

# play_until GOAL SECONDS: the window player plays the game in the window
# until GOAL (grip or tally) shows.
play_until() {
  WINDOW_PLAYER=${QUENK_WINDOW_PLAYER:-$(dirname "$QUENK_BINARY")/tests/window_player}
  [ -x "$WINDOW_PLAYER" ] || skip "no window player at $WINDOW_PLAYER (is libxtst-dev installed?)"
  activate_window || fail "could not activate the window"
  "$WINDOW_PLAYER" "$QUENK_WINDOW" "$1" "$2" >"$SESSION_DIR/player.txt" 2>"$SESSION_DIR/player.log"
  local status=$?
  cat "$SESSION_DIR/player.log"
  if [ $status -ne 0 ]; then
    echo "The window player's last screen:" >&2
    cat "$SESSION_DIR/player.txt" >&2
    fail "the window player did not reach '$1' (status $status)"
  fi
}
