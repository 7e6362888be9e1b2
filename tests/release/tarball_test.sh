# The release tarball as a packager takes it: scripts/release-tarball makes
# it from the tracked files (with any changes to them not yet committed), its
# checksum holds, it holds exactly what git tracks under quenk-VERSION/, and
# unpacked in a temporary folder, with no git on the PATH, it configures and
# builds the programs, the game prints its version and a recorded game
# verifies. (The tests themselves run in the build this test belongs to, on
# the same sources: running them all again here proved nothing more.)
#   bash tarball_test.sh SOURCE_FOLDER
set -u
source_dir=$(readlink -f "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
skip() {
  echo "SKIP: $*" >&2
  exit 77
}

command -v git >/dev/null || skip "git is not installed"
git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1 || skip "$source_dir is not a git checkout"

# The tracked files as they are now: a commit of them that touches nothing.
commit=$(git -C "$source_dir" stash create)
commit=${commit:-HEAD}
tarball=$("$source_dir/scripts/release-tarball" "$work/out" "$commit" 2>/dev/null) ||
  fail "scripts/release-tarball failed"
name=$(basename "$tarball" .tar.gz)
[[ "$name" =~ ^quenk-[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "the tarball is named $name.tar.gz"
(cd "$work/out" && sha256sum --quiet -c "$name.tar.gz.sha256") || fail "the checksum does not hold"

tar -tzf "$tarball" | grep -v '/$' | sort >"$work/packed.txt"
git -C "$source_dir" ls-tree -r --name-only "$commit" | sed "s|^|$name/|" | sort >"$work/tracked.txt"
cmp -s "$work/packed.txt" "$work/tracked.txt" ||
  fail "the tarball is not the tracked files: $(diff "$work/tracked.txt" "$work/packed.txt" | head)"

# No git from here on: a PATH of links to everything but git.
mkdir "$work/bin"
IFS=: read -ra dirs <<<"$PATH"
for dir in "${dirs[@]}"; do
  [ -d "$dir" ] && ln -s "$dir"/* "$work/bin/" 2>/dev/null
done
rm -f "$work/bin/git"
export PATH="$work/bin"
command -v git >/dev/null && fail "git is still on the PATH"

tar -xzf "$tarball" -C "$work" || fail "the tarball does not unpack"
src="$work/$name"
[ ! -e "$src/.git" ] || fail "the tarball holds .git"
cmake -S "$src" -B "$src/build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUENK_BUILD_TESTS=OFF \
  >"$work/configure.log" 2>&1 ||
  fail "the unpacked tarball does not configure: $(tail -n 20 "$work/configure.log")"
nice -n 10 cmake --build "$src/build" -j2 --target quenk quenk-server >"$work/build.log" 2>&1 ||
  fail "the unpacked tarball does not build: $(grep -m 20 -E 'error|Error' "$work/build.log")"
version=$("$src/build/quenk" --version | head -n 1)
[[ "$version" == "quenk ${name#quenk-}" ]] || fail "the built game says \"$version\""
"$src/build/quenk-server" --help | grep -q -- '--db' || fail "the built server does not run"
verified=$("$src/build/quenk" --verify "$src/tests/replays/cleared_stage_1.qrec") ||
  fail "a recorded game does not verify: $verified"
grep -qx "score $(sed -n 's/^score //p' "$src/tests/replays/cleared_stage_1.outcome")" <<<"$verified" ||
  fail "the recorded game verifies at another score: $verified"
echo "PASS: $name.tar.gz, checksum, exactly the tracked files; without git: configured, built, $version, a recording verified"
