# The real binary in a virtual X display: the title screen shows, the close
# request (Alt+F4, as the window manager sends it) does not end the program,
# Alt+Enter switches to a window and back with the contents intact, and
# Escape on the title screen ends the program with status 0.
#   bash smoke_test.sh /path/to/quenk
set -u
source "$(dirname "$0")/window_session.sh"

TITLE_BANNER_TOP=9
TITLE_MOVEMENT_ROW=17
TITLE_PROMPT_ROW=23

# Succeeds when the window shows the title screen at the given size.
title_shown_at() {
  local size=$1 shot="$SESSION_DIR/title"
  find_window && [ "$(window_size)" = "$size" ] || return 1
  decode_window "$shot" || return 1
  [ "$(screen_line "$shot" $TITLE_PROMPT_ROW)" = "            press space key" ] &&
    [ "$(screen_line "$shot" $TITLE_MOVEMENT_ROW)" = "      *** free movement version ***" ] &&
    screen_line "$shot" $TITLE_BANNER_TOP | grep -q 'QQQ' &&
    [ -z "$(screen_line "$shot" 1)" ] &&
    [ "$(sed -n '63,92p' "$shot.txt" | tr -d '9\n')" = "" ]  # every background 9
}

# A renamed program titles its window with its own name.
renamed_dir=$(mktemp -d)
cp "$1" "$renamed_dir/hoist-game.x86_64"
export QUENK_DECODER=${QUENK_DECODER:-$(dirname "$(readlink -f "$1")")/decode_screen}
start_session "$renamed_dir/hoist-game.x86_64"
trap 'stop_session; rm -rf "$renamed_dir"' EXIT
[ "$WINDOW_TITLE" = hoist-game ] || fail "the window test looked for \"$WINDOW_TITLE\""

poll_until 20 title_shown_at 640x480 || fail "the title screen did not show full screen"
grep -q 'scale 2, offset 0,0' "$SESSION_DIR/title.log" ||
  fail "full screen is not scaled twice: $(cat "$SESSION_DIR/title.log")"

# The close request is a key for the game, which the title screen ignores.
press alt+F4
if poll_until 2 program_ended; then fail "the close request ended the program"; fi
find_window || fail "the close request removed the window"

press alt+Return
poll_until 10 title_shown_at 320x240 || fail "Alt+Enter did not switch to a 320 x 240 window"
press alt+Return
poll_until 10 title_shown_at 640x480 || fail "Alt+Enter did not switch back to full screen"

leave_from_title
echo "PASS: title screen, close request refused, Alt+Enter both ways, Escape ends with 0"
