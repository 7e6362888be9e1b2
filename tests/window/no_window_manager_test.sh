# The real binary on an X server with no window manager (a kiosk, xinit):
# nothing honours the full-screen request, so the window keeps the size it
# has, and the title screen must show whole in it, cell for cell, at the
# start and after each of two Alt+Enter presses.
#   bash no_window_manager_test.sh /path/to/quenk
set -u
source "$(dirname "$0")/window_session.sh"

TITLE_SCREEN="$(dirname "$0")/title.screen"  # the title, decoded: text, foregrounds, backgrounds

# Succeeds when the window shows the whole title screen, every cell as in
# TITLE_SCREEN, at the largest whole scale that fits the window, centred.
whole_title_shown() {
  local shot="$SESSION_DIR/title" size scale
  decode_window "$shot" && cmp -s "$shot.txt" "$TITLE_SCREEN" || return 1
  size=$(window_size)
  scale=$((${size%x*} / 320 < ${size#*x} / 240 ? ${size%x*} / 320 : ${size#*x} / 240))
  grep -q "scale $scale, offset $(((${size%x*} - 320 * scale) / 2)),$(((${size#*x} - 240 * scale) / 2))," \
    "$shot.log"
}

# fail() shows the last decoded screen; this shows how it differs.
title_differs() {
  echo "The title screen as decoded at $(window_size), against $TITLE_SCREEN:" >&2
  diff "$SESSION_DIR/title.txt" "$TITLE_SCREEN" >&2
  cat "$SESSION_DIR/title.log" >&2
  fail "$1"
}

WINDOW_MANAGER=none
start_session "$1"
poll_until 20 whole_title_shown || title_differs "the title screen is not whole at the start"
press alt+Return
poll_until 10 whole_title_shown || title_differs "the title screen is not whole after Alt+Enter"
press alt+Return
poll_until 10 whole_title_shown || title_differs "the title screen is not whole after Alt+Enter twice"
leave_from_title
echo "PASS: without a window manager the title shows whole at the start and after Alt+Enter twice"
