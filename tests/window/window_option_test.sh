# --window starts the real binary in the centred 320 x 240 window instead of
# full screen, showing the title screen; Alt+Enter still switches to full
# screen and back, and Escape on the title screen ends it with status 0.
#   bash window_option_test.sh /path/to/quenk
set -u
source "$(dirname "$0")/window_session.sh"
source "$(dirname "$0")/window_play.sh"

# Succeeds when the window has the given size and shows the title screen.
title_shown_at() {
  find_window && [ "$(window_size)" = "$1" ] && title_shown
}

start_session "$1" --window
poll_until 20 title_shown_at 320x240 || fail "--window did not show the title in a 320 x 240 window"
press alt+Return
poll_until 10 title_shown_at 640x480 || fail "Alt+Enter did not switch to full screen"
press alt+Return
poll_until 10 title_shown_at 320x240 || fail "Alt+Enter did not switch back to the window"
leave_from_title
echo "PASS: --window starts in a 320 x 240 window with the title; Alt+Enter both ways"
