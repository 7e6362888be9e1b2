# The Debian package as a person would install it: built with cpack from the
# build directory of the binary given, lintian finds no error and no warning
# in it; it depends on SDL2 and the C library, holds the stripped program in
# /usr/games, the manual page (compressed; man and lexgrog read it without a
# warning), a machine-readable copyright file naming both licenses, the
# changelog, a valid desktop entry, the icon and valid AppStream data; the
# program unpacked from it prints the package's version and shows its title
# screen in a window.
#   bash package_test.sh /path/to/build/quenk
set -u
source "$(dirname "$0")/window_session.sh"
source "$(dirname "$0")/window_play.sh"

require_tool cpack dpkg-deb dpkg-shlibdeps lintian appstreamcli lexgrog man file desktop-file-validate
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

# Errors and warnings fail; the informational tags left are named in the
# README, and shown here.
lintian --fail-on error,warning --display-info --pedantic "$package" >"$PACKAGE_DIR/lintian.log" 2>&1 ||
  fail "lintian: $(cat "$PACKAGE_DIR/lintian.log")"
grep -E '^[EWIPX]:' "$PACKAGE_DIR/lintian.log"

root="$PACKAGE_DIR/root"
dpkg-deb -x "$package" "$root" || fail "the package does not unpack"
doc=usr/share/doc/quenk
man_page=usr/share/man/man6/quenk.6.gz
metainfo=$(cd "$root" && ls usr/share/metainfo/*.metainfo.xml 2>/dev/null)
for file in usr/games/quenk usr/share/applications/quenk.desktop \
  usr/share/icons/hicolor/scalable/apps/quenk.svg $man_page $doc/copyright $doc/changelog.gz \
  "$metainfo"; do
  [ -n "$file" ] && [ -s "$root/$file" ] || fail "the package lacks /$file"
done
[ -x "$root/usr/games/quenk" ] || fail "/usr/games/quenk is not executable"
file "$root/usr/games/quenk" | grep -q ', stripped' || fail "the program is not stripped"
grep -q '<svg' "$root/usr/share/icons/hicolor/scalable/apps/quenk.svg" || fail "the icon is not SVG"
for size in 16 32 48 64 128 256; do
  icon="$root/usr/share/icons/hicolor/${size}x$size/apps/quenk.png"
  file "$icon" | grep -q ": PNG image data, $size x $size," || fail "no $size x $size PNG icon: $(file "$icon")"
done
# The validator of the distribution the package is for, with nothing left out.
validation=$(desktop-file-validate "$root/usr/share/applications/quenk.desktop" 2>&1)
[ -z "$validation" ] || fail "the desktop entry does not validate: $validation"
grep -qx 'Exec=quenk --user-data' "$root/usr/share/applications/quenk.desktop" ||
  fail "the desktop entry does not keep the best score in the user's data folder"

# The copyright file in the machine-readable format, with both licenses.
copyright="$root/$doc/copyright"
head -n 1 "$copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not machine-readable"
for license in Expat CC-BY-SA-4.0; do
  grep -q "^License: $license\$" "$copyright" || fail "the copyright file lacks the $license license"
done
grep -q 'Px_IBM_BIOS.ttf' "$copyright" || fail "the copyright file does not name the font"

# The manual page: its whatis entry, and no warning from groff through man.
lexgrog "$root/$man_page" | grep -q ': "quenk - ' || fail "lexgrog finds no whatis entry: $(lexgrog "$root/$man_page")"
man_warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$root/$man_page" 2>&1 >/dev/null)
[ -z "$man_warnings" ] || fail "man warns: $man_warnings"
for section in OPTIONS FILES ENVIRONMENT 'EXIT STATUS' KEYS 'REPORTING BUGS' 'SEE ALSO'; do
  man -l "$root/$man_page" 2>/dev/null | grep -q "^$section\$" || fail "the manual page has no $section"
done

# AppStream: valid without the network, pedantically, launching the packaged
# desktop entry, with the home page, bug tracker and contact the package has.
appstreamcli validate --pedantic --no-net "$root/$metainfo" >"$PACKAGE_DIR/appstream.log" 2>&1 ||
  fail "appstreamcli: $(cat "$PACKAGE_DIR/appstream.log")"
desktop_id=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$root/$metainfo")
[ -s "$root/usr/share/applications/$desktop_id" ] || fail "AppStream launches \"$desktop_id\", not packaged"
homepage=$(dpkg-deb -f "$package" Homepage)
[ -n "$homepage" ] || fail "the package names no home page"
for type in homepage bugtracker contact; do
  grep -q "<url type=\"$type\">$homepage" "$root/$metainfo" || fail "AppStream has no $type under $homepage"
done

# One version: the package's is the one the program prints.
version=$(dpkg-deb -f "$package" Version)
printed=$(env -u DISPLAY "$root/usr/games/quenk" --version | head -n 1)
[ "$printed" = "quenk $version" ] || fail "the program says \"$printed\", the package is $version"

# The unpacked program, with the build's screen decoder to read its window.
export QUENK_DECODER="$BUILD_DIR/decode_screen"
start_session "$root/usr/games/quenk"
trap 'stop_session; rm -rf "$PACKAGE_DIR"' EXIT
poll_until 20 title_shown || fail "the packaged program did not show its title screen"
leave_from_title
echo "PASS: lintian, man, lexgrog and appstreamcli content; package depends on $depends; unpacked, it shows the title and ends with 0"
