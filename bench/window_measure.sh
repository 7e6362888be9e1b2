# Measures the real binary in a virtual X display (SCREEN_SIZE, as for the
# window tests; QUENK_PRESENTER picks the presenter path) and prints one
# "name value" line per measure, for scripts/measure:
#   first_title_ms    start of the program to the first grab showing the title
#   idle_cpu_percent  CPU of the whole process on the title screen, % of a core
#   play_cpu_percent  the same during stage 1, the hoist driven left and right
#   play_wakeups_per_second
#                     times a second the program was put on a CPU in play
#   title_presents_per_second / play_presents_per_second
#                     frames the program presents (calls of SDL_RenderPresent,
#                     SDL_UpdateWindowSurface and SDL_UpdateWindowSurfaceRects,
#                     and of the program's own PutRects on X11)
#   tick_period_ms    mean time from one tick's pause to the next, in play
#   tick_sleep_ms     mean length of those pauses (asked for: 90 ms)
#   tick_work_ms      mean time between a pause's end and the next one's start
#   peak_rss_kib      peak resident memory (VmHWM) after play
#   play_floor_cpu_percent
#                     with WAKE_FLOOR naming bench/wake_floor: the CPU of a
#                     program that only wakes once a tick, run beside play
#   bash window_measure.sh /path/to/quenk [all|cpu] [full|window]
# "cpu" measures only the CPU and the frames; "window" measures in the
# 320 x 240 window (Alt+Enter) instead of full screen.
set -u
source "$(dirname "$0")/../tests/window/window_session.sh"
source "$(dirname "$0")/../tests/window/window_play.sh"

CPU_SECONDS=10
TICK_SECONDS=5
HOLD_SECONDS=2.5
GRAB_PAUSE=0.02

LAUNCH_NS=""
GRABBER_PID=""

now_ns() {
  date +%s%N
}

# --- From the start to the title ------------------------------------------------

# Grabs the window over and over from the moment the program starts, noting
# when each grab was done; they are decoded afterwards.
grab_early_frames() {
  local grabs=$SESSION_DIR/grabs n=0 window deadline=$((SECONDS + 20))
  while [ $SECONDS -lt $deadline ] && [ ! -e "$grabs/stop" ]; do
    window=$(xdotool search --name '^quenk$' 2>/dev/null | tail -n 1)
    if [ -n "$window" ] && xwd -id "$window" -silent >"$grabs/$n.xwd" 2>/dev/null; then
      echo "$n $(now_ns)" >>"$grabs/times"
      n=$((n + 1))
    fi
    sleep $GRAB_PAUSE
  done
}

# Called by start_session just before it starts the program.
before_start() {
  mkdir "$SESSION_DIR/grabs"
  LAUNCH_NS=$(now_ns)
  grab_early_frames &
  GRABBER_PID=$!
}

# The milliseconds from the start to the first grab that shows the title.
first_title_ms() {
  touch "$SESSION_DIR/grabs/stop"
  wait "$GRABBER_PID"
  local n done_ns
  while read -r n done_ns; do
    read_grab "grabs/$n" 2>/dev/null || continue
    if shows 23 1 "            press space key"; then
      echo $(((done_ns - LAUNCH_NS) / 1000000))
      return 0
    fi
  done <"$SESSION_DIR/grabs/times"
  return 1
}

# --- CPU, memory and ticks ----------------------------------------------------------

# Nanoseconds on a CPU, summed over the program's threads.
cpu_ns() {
  cat /proc/"$QUENK_PID"/task/*/schedstat 2>/dev/null | awk '{sum += $1} END {printf "%d", sum}'
}

# Times the program's threads were put on a CPU: each is a wake-up.
timeslices() {
  cat /proc/"$QUENK_PID"/task/*/schedstat 2>/dev/null | awk '{sum += $3} END {printf "%d", sum}'
}

# cpu_percent COMMAND...: the program's CPU while COMMAND runs, as a share of
# one core over the wall time COMMAND took. Its wake-ups a second are left
# in $SESSION_DIR/wakeups.
cpu_percent() {
  local cpu_before wall_before slices_before cpu_after wall_after slices_after
  cpu_before=$(cpu_ns)
  slices_before=$(timeslices)
  wall_before=$(now_ns)
  "$@"
  cpu_after=$(cpu_ns)
  slices_after=$(timeslices)
  wall_after=$(now_ns)
  awk -v s=$((slices_after - slices_before)) -v w=$((wall_after - wall_before)) \
    'BEGIN {printf "%.1f", 1e9 * s / w}' >"$SESSION_DIR/wakeups"
  awk -v c=$((cpu_after - cpu_before)) -v w=$((wall_after - wall_before)) \
    'BEGIN {printf "%.3f", 100 * c / w}'
}

# drive_to_and_fro [SECONDS]: holds right, then left, by turns, for SECONDS
# (CPU_SECONDS unless given) in all.
drive_to_and_fro() {
  local key=Right deadline=$((SECONDS + ${1:-$CPU_SECONDS}))
  while [ $SECONDS -lt $deadline ]; do
    key_down $key
    sleep $HOLD_SECONDS
    key_up $key
    if [ $key = Right ]; then key=Left; else key=Right; fi
  done
}

# The game's pauses: uprobes on the program's PauseMs, on entry and on
# return (perf), which do not stop the program. Any left behind by a run
# that was killed go first.
remove_pause_probes() {
  perf probe -q -d 'quenk:pause*' >/dev/null 2>&1
}

add_pause_probes() {
  remove_pause_probes
  perf probe -q -x "$QUENK_BINARY" -a 'quenk:pause=PauseMs' 2>/dev/null &&
    perf probe -q -x "$QUENK_BINARY" -a 'quenk:pause_end=PauseMs%return' 2>/dev/null
}

# Entry and exit times of the pauses, as "enter|exit SECONDS" lines.
trace_pauses() {
  local data=$SESSION_DIR/pauses.data
  add_pause_probes || return 1
  perf record -q -o "$data" -e quenk:pause -e quenk:pause_end__return -p "$QUENK_PID" \
    -- sleep $TICK_SECONDS >/dev/null 2>&1 || { remove_pause_probes; return 1; }
  remove_pause_probes
  perf script -i "$data" -F time,event 2>/dev/null |
    awk '{gsub(":", ""); print ($2 ~ /return/ ? "exit" : "enter"), $1}'
}

# Mean period, pause and work in milliseconds from trace_pauses' lines.
tick_times() {
  awk '
    $1 == "enter" {
      if (exit_at != "") { work += $2 - exit_at; works++ }
      if (enter_at != "") { period += $2 - enter_at; periods++ }
      enter_at = $2
    }
    $1 == "exit" && enter_at != "" { sleep += $2 - enter_at; sleeps++; exit_at = $2 }
    END {
      if (periods < 10) exit 1
      printf "tick_period_ms %.3f\ntick_sleep_ms %.3f\ntick_work_ms %.3f\n",
        1000 * period / periods, 1000 * sleep / sleeps, 1000 * work / works
    }'
}

measure_ticks() {
  key_down Right
  trace_pauses | tick_times
  key_up Right
}

# --- Frames presented ----------------------------------------------------------------

# A frame reaches the window through the renderer or, on the framebuffer
# path, through one of the two window-surface updates; the program calls
# each directly (SDL's calls among its own functions do not pass the probe).
# On X11 the framebuffer's rectangles are put by the program itself.
SDL_PRESENT_EVENTS="quenk:present=SDL_RenderPresent quenk:update=SDL_UpdateWindowSurface
  quenk:update_rects=SDL_UpdateWindowSurfaceRects"
OWN_PRESENT_EVENTS="quenk:put=PutRects"
PRESENT_EVENTS="$SDL_PRESENT_EVENTS $OWN_PRESENT_EVENTS"

remove_present_probes() {
  local event
  for event in $PRESENT_EVENTS; do perf probe -q -d "${event%=*}" >/dev/null 2>&1; done
}

# Uprobes on those functions in the SDL library the program uses and in the
# program (any left behind by a run that was killed go first).
add_present_probes() {
  local library event
  library=$(ldd "$QUENK_BINARY" | awk '/libSDL2/ {print $3}')
  remove_present_probes
  [ -n "$library" ] || return 1
  for event in $SDL_PRESENT_EVENTS; do
    perf probe -q -x "$library" -a "$event" 2>/dev/null || return 1
  done
  for event in $OWN_PRESENT_EVENTS; do
    perf probe -q -x "$QUENK_BINARY" -a "$event" 2>/dev/null || return 1
  done
}

# presents_per_second SECONDS: the program's frames a second.
presents_per_second() {
  local count events=()
  for event in $PRESENT_EVENTS; do events+=(-e "${event%=*}"); done
  count=$(perf stat -x, "${events[@]}" -p "$QUENK_PID" -- sleep "$1" 2>&1 >/dev/null |
    awk -F, '/quenk:/ {sum += $1; seen = 1} END {if (seen) print sum}')
  [ -n "$count" ] && awk -v c="$count" -v s="$1" 'BEGIN {printf "%.1f", c / s}' || echo nan
}

title_shown_in_window() {
  [ "$(window_size)" = 320x240 ] && title_shown
}

WHAT=${2:-all}
MODE=${3:-full}
[ "$WHAT" = all ] || before_start() { :; }
start_session "$1"
poll_until 20 title_shown || fail "the title screen did not show"
[ "$WHAT" = all ] && echo "first_title_ms $(first_title_ms || echo nan)"
if [ "$MODE" = window ]; then
  press alt+Return
  poll_until 10 title_shown_in_window || fail "Alt+Enter did not show the title in a window"
fi
sleep 1  # let the start's work settle
echo "idle_cpu_percent $(cpu_percent sleep $CPU_SECONDS)"
probed=no
command -v perf >/dev/null && add_present_probes && probed=yes &&
  trap 'remove_present_probes; remove_pause_probes; stop_session' EXIT
[ $probed = yes ] && echo "title_presents_per_second $(presents_per_second $TICK_SECONDS)"
start_stage_1
[ -n "${WAKE_FLOOR:-}" ] && { "$WAKE_FLOOR" "$CPU_SECONDS" >"$SESSION_DIR/floor" & floor=$!; }
echo "play_cpu_percent $(cpu_percent drive_to_and_fro)"
[ -n "${WAKE_FLOOR:-}" ] && wait "$floor" && cat "$SESSION_DIR/floor"
echo "play_wakeups_per_second $(cat "$SESSION_DIR/wakeups")"
# The frames are counted apart from the CPU (perf's probes cost a little),
# while the hoist is driven again.
if [ $probed = yes ]; then
  presents_per_second $TICK_SECONDS >"$SESSION_DIR/play_presents" &
  counter=$!
  drive_to_and_fro $TICK_SECONDS
  wait $counter
  echo "play_presents_per_second $(cat "$SESSION_DIR/play_presents")"
fi
if [ "$WHAT" = all ]; then
  command -v perf >/dev/null && measure_ticks ||
    printf 'tick_period_ms nan\ntick_sleep_ms nan\ntick_work_ms nan\n'
fi
echo "peak_rss_kib $(awk '/^VmHWM:/ {print $2}' /proc/"$QUENK_PID"/status)"
