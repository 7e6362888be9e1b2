# The game builds without the score server's libraries: configured with
# QUENK_SERVER=OFF in a build folder of its own, where pkg-config cannot find
# libpqxx, ICU or cpp-httplib and CMake may not look for Boost, OpenSSL or
# SQLite, it configures, builds the game, which links none of them and runs.
# The folder is kept between runs (and sits beside the build this test
# belongs to, so that ccache finds that build's objects), so a run after the
# first rebuilds only what changed.
#   bash game_only_build_test.sh SOURCE_FOLDER BUILD_FOLDER [COMPILER_LAUNCHER]
set -u
source_dir=$(readlink -f "$1")
build_dir=$2
launcher=${3:-}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
skip() {
  echo "SKIP: $*" >&2
  exit 77
}

for tool in readelf ninja; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done

# The server's libraries, as pkg-config modules and as the files linked.
hidden_modules='libpqxx*|icu-*|cpp-httplib*'  # a case pattern
server_libraries='libpqxx|libicu|libboost|libssl|libcrypto|libsqlite3'

mkdir -p "$build_dir/hiding"
pkg_config="$build_dir/hiding/pkg-config"
cat >"$pkg_config" <<EOF
#!/bin/sh
for argument in "\$@"; do
  case "\$argument" in
    $hidden_modules) echo "hidden from the game's build: \$argument" >&2; exit 1 ;;
  esac
done
exec $(command -v pkg-config) "\$@"
EOF
chmod +x "$pkg_config"

options=(-DCMAKE_BUILD_TYPE=Debug -DQUENK_SERVER=OFF -DQUENK_BUILD_TESTS=OFF
         -DPKG_CONFIG_EXECUTABLE="$pkg_config")
for package in Boost OpenSSL SQLite3; do
  options+=(-DCMAKE_DISABLE_FIND_PACKAGE_$package=ON)
done
[ -n "$launcher" ] && options+=(-DCMAKE_CXX_COMPILER_LAUNCHER="$launcher")

cmake -S "$source_dir" -B "$build_dir" -G Ninja "${options[@]}" >"$build_dir/configure.log" 2>&1 ||
  fail "the game alone does not configure: $(tail -n 20 "$build_dir/configure.log")"
nice -n 10 cmake --build "$build_dir" -j2 --target quenk >"$build_dir/build.log" 2>&1 ||
  fail "the game alone does not build: $(grep -m 20 -E 'error|Error' "$build_dir/build.log")"

linked=$(readelf -d "$build_dir/quenk" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$linked" ] || fail "readelf names no library the game links"
server_linked=$(grep -E "^($server_libraries)" <<<"$linked")
[ -z "$server_linked" ] || fail "the game alone links the server's $server_linked"
version=$("$build_dir/quenk" --version | head -n 1)
[[ "$version" == "quenk "* ]] || fail "the game alone says \"$version\""
echo "PASS: configured and built without the server's libraries; $version links" $linked
