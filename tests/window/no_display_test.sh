# Without any display the program says so and ends with status 1, instead
# of playing on unseen in SDL's offscreen driver.
#   bash no_display_test.sh /path/to/quenk
set -u
program=$(readlink -f "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 60 "$program" \
  >output.txt 2>&1
status=$?
if [ "$status" -ne 1 ] || ! grep -q 'cannot use the display' output.txt; then
  echo "FAIL: status $status; the program's output:" >&2
  grep -v '^ALSA lib' output.txt >&2
  exit 1
fi
echo "PASS: no display, status 1 and a message"
