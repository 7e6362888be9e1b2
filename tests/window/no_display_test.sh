# Without a display the program says which one it could not open, in one
# line and nothing else, and ends with status 1, instead of playing on
# unseen in SDL's offscreen driver. No X server listens on the display
# numbers below (a test's Xvfb picks a free one, from 0 up).
#   bash no_display_test.sh /path/to/quenk
set -u
# As in window_session.sh: in a sanitizer build, what SDL's D-Bus library
# leaks when the display fails is not the game's to find.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
program=$(readlink -f "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0

# DISPLAY | WAYLAND_DISPLAY | the whole of what the program prints
cases=(
  "||quenk: cannot use the display: no display is named (neither DISPLAY nor WAYLAND_DISPLAY is set)"
  ":999||quenk: cannot use the display: cannot open the X display ':999'"
  ":998|wayland-nowhere|quenk: cannot use the display: cannot open the X display ':998'"
  "|wayland-nowhere|quenk: cannot use the display: cannot open the Wayland display 'wayland-nowhere'"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r x_display wayland_display want <<<"$entry"
  environment=(-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$work")
  [ -n "$x_display" ] && environment+=(DISPLAY="$x_display")
  [ -n "$wayland_display" ] && environment+=(WAYLAND_DISPLAY="$wayland_display")
  env "${environment[@]}" timeout 60 "$program" >output.txt 2>&1
  status=$?
  # ALSA's own complaints on a machine without sound are not the program's.
  said=$(grep -v '^ALSA lib' output.txt)
  if [ "$status" -ne 1 ] || [ "$said" != "$want" ]; then
    echo "FAIL: DISPLAY='$x_display' WAYLAND_DISPLAY='$wayland_display': status $status; said:" >&2
    echo "$said" >&2
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] || exit 1
echo "PASS: ${#cases[@]} missing displays, status 1 and one line naming each"
