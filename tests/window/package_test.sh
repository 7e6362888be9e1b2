# The Debian package as a person would install it: built with cpack from the
# build directory of the binary given, it depends on SDL2 and the C library,
# holds the program, a valid desktop entry and the icon, and the program
# unpacked from it into a clean tree shows its title screen in a window.
#   bash package_test.sh /path/to/build/quenk
set -u
source "$(dirname "$0")/window_session.sh"
source "$(dirname "$0")/window_play.sh"

BUILD_DIR=$(dirname "$(readlink -f "$1")")
PACKAGE_DIR=$(mktemp -d)
trap 'rm -rf "$PACKAGE_DIR"' EXIT

# The package is made in a directory of its own; the build directory is only
# read.
cpack --config "$BUILD_DIR/CPackConfig.cmake" -B "$PACKAGE_DIR" >"$PACKAGE_DIR/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$PACKAGE_DIR/cpack.log")"
package=$(ls "$PACKAGE_DIR"/quenk_*.deb 2>/dev/null | head -n 1)
[ -n "$package" ] || fail "cpack made no quenk package: $(ls "$PACKAGE_DIR")"

depends=$(dpkg-deb -f "$package" Depends)
[[ "$depends" =~ (^|, )libsdl2-2\.0-0( |,|$) ]] || fail "the package does not depend on SDL2: $depends"
[[ "$depends" =~ (^|, )libc6( |,|$) ]] || fail "the package does not depend on libc6: $depends"
[ "$(dpkg-deb -f "$package" Section)" = games ] || fail "the package is not in the games section"

root="$PACKAGE_DIR/root"
dpkg-deb -x "$package" "$root" || fail "the package does not unpack"
for file in usr/bin/quenk usr/share/applications/quenk.desktop \
  usr/share/icons/hicolor/scalable/apps/quenk.svg; do
  [ -s "$root/$file" ] || fail "the package lacks /$file"
done
[ -x "$root/usr/bin/quenk" ] || fail "/usr/bin/quenk is not executable"
grep -q '<svg' "$root/usr/share/icons/hicolor/scalable/apps/quenk.svg" || fail "the icon is not SVG"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/quenk.desktop" ||
    fail "the desktop entry does not validate"
fi

# The unpacked program, with the build's screen decoder to read its window.
export QUENK_DECODER="$BUILD_DIR/decode_screen"
start_session "$root/usr/bin/quenk"
trap 'stop_session; rm -rf "$PACKAGE_DIR"' EXIT
poll_until 20 title_shown || fail "the packaged program did not show its title screen"
leave_from_title
echo "PASS: package depends on $depends; unpacked, it shows the title and ends with 0"
