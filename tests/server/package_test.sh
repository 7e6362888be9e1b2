#!/usr/bin/env bash
# The quenk-server package as an operator would install it: cpack makes it
# beside the game's from the build directory of the server given; lintian
# finds no error and no warning; apt accepts it on this machine; it holds the
# stripped program, its manual page (no warning from man), the copyright and
# changelog, the nginx site file and a systemd unit that systemd-analyze
# verifies and rates, offline, at an exposure of at most 2.0 ("OK").
#   bash package_test.sh /path/to/build/quenk-server
set -u
SKIP_STATUS=77
fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*" >&2; exit $SKIP_STATUS; }
for tool in cpack dpkg-deb lintian systemd-analyze man apt-get file; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-deps test)"
done
BUILD_DIR=$(dirname "$(readlink -f "$1")")
PACKAGE_DIR=$(mktemp -d)
trap 'rm -rf "$PACKAGE_DIR"' EXIT
MAX_EXPOSURE=2.0

cpack --config "$BUILD_DIR/CPackConfig.cmake" -B "$PACKAGE_DIR" >"$PACKAGE_DIR/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$PACKAGE_DIR/cpack.log")"
package=$(ls "$PACKAGE_DIR"/quenk-server_*.deb 2>/dev/null | head -n 1)
[ -n "$package" ] || fail "cpack made no quenk-server package: $(ls "$PACKAGE_DIR")"
[ "$(dpkg-deb -f "$package" Section)" = net ] || fail "the server's package is not in the net section"
depends=$(dpkg-deb -f "$package" Depends)
[[ "$depends" =~ (^|, )libsqlite3-0( |,|$) ]] || fail "the package does not depend on SQLite: $depends"

lintian --fail-on error,warning --pedantic "$package" >"$PACKAGE_DIR/lintian.log" 2>&1 ||
  fail "lintian: $(cat "$PACKAGE_DIR/lintian.log")"
apt-get install --simulate "$package" >"$PACKAGE_DIR/apt.log" 2>&1 ||
  fail "apt would not install it: $(cat "$PACKAGE_DIR/apt.log")"

root="$PACKAGE_DIR/root"
dpkg-deb -x "$package" "$root" || fail "the package does not unpack"
unit=lib/systemd/system/quenk-server.service
for file in usr/bin/quenk-server usr/share/man/man1/quenk-server.1.gz $unit \
  usr/share/doc/quenk-server/copyright usr/share/doc/quenk-server/changelog.gz \
  usr/share/doc/quenk-server/examples/nginx/quenk-server.conf; do
  [ -s "$root/$file" ] || fail "the package lacks /$file"
done
file "$root/usr/bin/quenk-server" | grep -q ', stripped' || fail "the server is not stripped"
"$root/usr/bin/quenk-server" --help | grep -q -- '--db' || fail "the packaged server does not run"
man_warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$root/usr/share/man/man1/quenk-server.1.gz" 2>&1 >/dev/null)
[ -z "$man_warnings" ] || fail "man warns: $man_warnings"

# The unit as installed, its program and manual page where they were unpacked.
mkdir "$PACKAGE_DIR/units"
sed "s:/usr/bin/quenk-server:$root/usr/bin/quenk-server:" "$root/$unit" >"$PACKAGE_DIR/units/quenk-server.service"
MANPATH="$root/usr/share/man" systemd-analyze verify "$PACKAGE_DIR/units/quenk-server.service" \
  >"$PACKAGE_DIR/verify.log" 2>&1 || fail "systemd-analyze verify: $(cat "$PACKAGE_DIR/verify.log")"
exposure=$(systemd-analyze security --offline=true --root="$root" quenk-server.service 2>&1 |
  sed -n 's/.*Overall exposure level for quenk-server.service: \([0-9.]*\).*/\1/p')
[ -n "$exposure" ] || fail "systemd-analyze security gave no exposure level"
awk -v e="$exposure" -v m="$MAX_EXPOSURE" 'BEGIN { exit !(e <= m) }' ||
  fail "the unit's exposure is $exposure, above $MAX_EXPOSURE"
echo "PASS: lintian clean, apt installs it, the unit verifies with exposure $exposure; depends on $depends"
