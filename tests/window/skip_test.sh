# A test whose tool this machine lacks is skipped, not failed: run with a
# PATH that lacks one tool, it ends with ctest's skip status (77) and says
# which tool is missing, before starting anything. ./check, which has every
# tool, fails when a test skipped.
#   bash skip_test.sh /path/to/quenk
set -u
here=$(dirname "$(readlink -f "$0")")
program=$(readlink -f "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# A PATH like this one, without TOOL: a folder of links to everything else.
path_without() {
  local tool=$1 folder="$work/without-$1" dir
  mkdir -p "$folder"
  IFS=: read -ra dirs <<<"$PATH"
  # The first folder's program of a name wins, as on the PATH; ln leaves
  # the names already linked as they are.
  for dir in "${dirs[@]}"; do
    [ -d "$dir" ] && ln -s "$dir"/* "$folder/" 2>/dev/null
  done
  rm -f "$folder/$tool"
  echo "$folder"
}

# test script | the tool hidden from it
cases=(
  "smoke_test.sh|Xvfb"
  "smoke_test.sh|openbox"
  "smoke_test.sh|xdotool"
  "stage_start_test.sh|wmctrl"
  "package_test.sh|lintian"
  "wayland_test.sh|sway"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r script tool <<<"$entry"
  # Where a tool is missing, the tests it would be hidden from skip anyway.
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/install-deps test), so it cannot be hidden" >&2
    exit 77
  fi
  PATH=$(path_without "$tool") timeout 60 bash "$here/$script" "$program" >"$work/out.txt" 2>&1
  status=$?
  if [ "$status" -ne 77 ] || ! grep -q "^SKIP: $tool is not installed" "$work/out.txt"; then
    echo "FAIL: $script without $tool ended with $status:" >&2
    cat "$work/out.txt" >&2
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] || exit 1
echo "PASS: ${#cases[@]} tests each skipped, naming the tool hidden from them"
