# Helpers for driving the real binary in a virtual X display; sourced by the
# window tests and the idle-CPU benchmark.
#   source window_session.sh; start_session /path/to/quenk
# Everything started here is stopped on exit, by process id.

SESSION_DIR=""
XVFB_PID=""
WM_PID=""
QUENK_PID=""
QUENK_WINDOW=""
QUENK_BINARY=""
DECODER=""
# A test sets WINDOW_MANAGER=none before start_session for a bare X server,
# as in a kiosk or under xinit, where nothing honours a full-screen request.
WINDOW_MANAGER=${WINDOW_MANAGER:-openbox}
# The virtual screen's size; the benchmark measures full screen at others.
SCREEN_SIZE=${SCREEN_SIZE:-640x480}

# In a sanitizer build, SDL unloads the X11 and D-Bus libraries at its end,
# and their leaks can then be told from nobody else's; leaks of the game's
# own code are the unit tests' to find. The other checks stay on.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# Stops a process we started: politely, then for certain.
stop_process() {
  local pid=$1 tries=0
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || return 0
  kill "$pid" 2>/dev/null
  while kill -0 "$pid" 2>/dev/null && [ $tries -lt 50 ]; do
    sleep 0.1
    tries=$((tries + 1))
  done
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}

stop_session() {
  stop_process "$QUENK_PID"
  stop_process "$WM_PID"
  stop_process "$XVFB_PID"
  if [ -n "$SESSION_DIR" ]; then rm -rf "$SESSION_DIR"; fi
  # A test that started a sound server (sound_server.sh) stops it after the program.
  if declare -F stop_sound_server >/dev/null; then stop_sound_server; fi
}

fail() {
  echo "FAIL: $*" >&2
  if [ -n "$QUENK_WINDOW" ] && decode_window "$SESSION_DIR/failed" 2>/dev/null; then
    echo "The screen as decoded:" >&2
    cat "$SESSION_DIR/failed.txt" >&2
  fi
  if [ -f "$SESSION_DIR/quenk.log" ]; then
    echo "The program's output:" >&2
    grep -v '^ALSA lib' "$SESSION_DIR/quenk.log" >&2
  fi
  exit 1
}

# A tool this machine lacks: the test cannot run here, says why, and ends
# with the status ctest counts as skipped (SKIP_RETURN_CODE in
# tests/CMakeLists.txt); ./check fails when anything skipped.
SKIP_STATUS=77
skip() {
  echo "SKIP: $*" >&2
  exit $SKIP_STATUS
}

# require_tool TOOL...: skips the test unless every TOOL is on the PATH.
require_tool() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-deps test)"
  done
}

# poll_until SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds;
# fails when SECONDS pass first.
poll_until() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    if [ "$SECONDS" -ge "$deadline" ]; then return 1; fi
    sleep 0.1
  done
}

require_tools() {
  require_tool Xvfb xdotool xwd xwininfo xprop convert
  [ "$WINDOW_MANAGER" = none ] || require_tool "$WINDOW_MANAGER"
}

display_ready() {
  [ -s "$SESSION_DIR/display" ]
}

window_manager_ready() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# The program's window; looked up afresh each time, since SDL may replace
# the first window it makes when it sets up its renderer.
find_window() {
  QUENK_WINDOW=$(xdotool search --name "^${WINDOW_TITLE//./\\.}\$" 2>/dev/null | tail -n 1)
  [ -n "$QUENK_WINDOW" ]
}

our_display_answers() {
  kill -0 "$XVFB_PID" 2>/dev/null && xprop -root >/dev/null 2>&1
}

# Starts Xvfb on a free display (it picks one itself) and openbox on it,
# unless WINDOW_MANAGER is none. Without -noreset the server resets when its
# last client leaves, such as the check that it answers, and refuses
# whoever connects meanwhile. When either does not come up, this stops what
# it started and fails.
start_display_and_window_manager() {
  : >"$SESSION_DIR/display"
  Xvfb -displayfd 3 -screen 0 "${SCREEN_SIZE}x24" -nolisten tcp -noreset 3>"$SESSION_DIR/display" \
    >"$SESSION_DIR/xvfb.log" 2>&1 &
  XVFB_PID=$!
  if poll_until 20 display_ready; then
    export DISPLAY=":$(cat "$SESSION_DIR/display")"
    if poll_until 5 our_display_answers; then
      [ "$WINDOW_MANAGER" = none ] && return 0
      openbox >"$SESSION_DIR/openbox.log" 2>&1 &
      WM_PID=$!
      poll_until 20 window_manager_ready && kill -0 "$XVFB_PID" 2>/dev/null && return 0
    fi
  fi
  stop_process "$WM_PID"
  stop_process "$XVFB_PID"
  return 1
}

# Starts Xvfb on a free display (it picks one itself), openbox, and the
# program in a fresh working directory; waits until its window exists.
#   start_session /path/to/quenk [option...]
start_session() {
  QUENK_BINARY=$(readlink -f "$1")
  # The window is titled with the program's file name less its extension.
  WINDOW_TITLE=$(basename "$QUENK_BINARY")
  WINDOW_TITLE=${WINDOW_TITLE%.*}
  # A test of a daily challenge or a replay sets TITLE_NOTE to what follows.
  WINDOW_TITLE="$WINDOW_TITLE${TITLE_NOTE:+ - $TITLE_NOTE}"
  DECODER=${QUENK_DECODER:-$(dirname "$QUENK_BINARY")/decode_screen}
  [ -x "$QUENK_BINARY" ] || fail "no program at $1"
  [ -x "$DECODER" ] || fail "no screen decoder at $DECODER"
  require_tools
  # Under ThreadSanitizer the renderer is the one players get; the races
  # it reports inside Mesa's uninstrumented rasteriser are suppressed by
  # tests/tsan.supp (the tsan test preset names it), nothing else.
  SESSION_DIR=$(mktemp -d)
  trap stop_session EXIT
  local attempt
  for attempt in 1 2 3; do
    start_display_and_window_manager && break
    [ "$attempt" -lt 3 ] || fail "Xvfb or $WINDOW_MANAGER did not start: $(cat "$SESSION_DIR"/*.log)"
  done
  mkdir "$SESSION_DIR/work"
  # A test may lay files into the working directory first: before_start DIR.
  if declare -F before_start >/dev/null; then before_start "$SESSION_DIR/work"; fi
  (cd "$SESSION_DIR/work" && exec "$QUENK_BINARY" "${@:2}") >"$SESSION_DIR/quenk.log" 2>&1 &
  QUENK_PID=$!
  poll_until 20 find_window || fail "no window titled $WINDOW_TITLE appeared"
}

window_size() {
  xwininfo -id "$QUENK_WINDOW" 2>/dev/null | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}'
}

# decode_window PREFIX: screenshots the window's inside and decodes it into
# PREFIX.txt (30 lines of text, then foregrounds and backgrounds).
decode_window() {
  local prefix=$1 size
  find_window || return 1
  size=$(window_size)
  xwd -id "$QUENK_WINDOW" -silent >"$prefix.xwd" 2>/dev/null || return 1
  convert "xwd:$prefix.xwd" -depth 8 "rgb:$prefix.rgb" || return 1
  "$DECODER" "$prefix.rgb" "${size%x*}" "${size#*x}" >"$prefix.txt" 2>"$prefix.log"
}

# screen_line PREFIX N: line N of the decoded text, without trailing blanks.
screen_line() {
  sed -n "$2p" "$1.txt" | sed 's/ *$//'
}

program_running() {
  kill -0 "$QUENK_PID" 2>/dev/null
}

program_ended() {
  ! program_running
}

# Times the program's main thread, which serves the window, went to sleep
# and was woken: each is a wake-up. Not the times it was put on a CPU,
# which also counts each time another program took the CPU from it. (The
# other threads sleep until a signal or a beep; a sanitizer's runtime adds
# one of its own that wakes ten times a second.)
wake_ups() {
  awk '/^voluntary_ctxt_switches/ {print $2}' /proc/"$QUENK_PID"/task/"$QUENK_PID"/status
}

# Without a window manager nobody answers a request to activate; the
# keyboard focus is then set on the window directly.
activate_window() {
  find_window || return 1
  if [ "$WINDOW_MANAGER" = none ]; then
    xdotool windowfocus --sync "$QUENK_WINDOW" >/dev/null 2>&1
  else
    xdotool windowactivate --sync "$QUENK_WINDOW" >/dev/null 2>&1
  fi
}

# Types keys into the program's window, making sure it has the focus first.
press() {
  activate_window || fail "could not activate the window"
  xdotool key --clearmodifiers "$@"
}

# Presses Escape on the title screen and checks that the program ends with
# exit status 0.
leave_from_title() {
  local status
  press Escape
  poll_until 10 program_ended || fail "Escape on the title screen did not end the program"
  wait "$QUENK_PID"
  status=$?
  QUENK_PID=""
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
}
