# The options of the real binary, run with no display at all, in an empty
# working directory: each prints what it should on the right stream and ends
# with its status, before any display is opened (trying one would end with
# status 1 and say so) and without making hiscore.txt. Without an option
# the program goes on to the display, which is not there.
#   bash options_test.sh /path/to/quenk
set -u
program=$(readlink -f "$1")
replays=$(readlink -f "$(dirname "$0")/../replays")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir run
touch "$work/existing.qrec"
head -c 40 "$replays/quit.qrec" >"$work/cut.qrec"
failures=0

# options (as one word) | status | a line of stdout | a line of stderr
# (patterns; an empty one means the stream stays empty)
cases=(
  "--help|0|^Usage: quenk \[--window\] \[--daily\] \[--record FILE \[--force\]\]$|"
  "--version|0|^quenk [0-9]+\.[0-9]+\.[0-9]+$|"
  "--window --version|0|^quenk [0-9]|"
  "--bogus|2||^quenk: unknown option '--bogus'$"
  "stage2|2||^quenk: unexpected argument 'stage2'$"
  "--bogus --help|2||^quenk: unknown option '--bogus'$"
  "--record|2||^quenk: option '--record' needs a file name$"
  "--force|2||^quenk: --force goes with --record$"
  "--verify $replays/quit.qrec --window|2||^quenk: --verify goes with no other option$"
  "--verify $replays/cleared_stage_1.qrec|0|^score 640$|"
  "--verify $work/cut.qrec|1||^quenk: $work/cut.qrec: the checksum does not match"
  "--verify missing.qrec|1||^quenk: cannot read missing.qrec: No such file or directory$"
  "--replay missing.qrec|1||^quenk: cannot read missing.qrec: No such file or directory$"
  "--replay $work/cut.qrec|1||^quenk: $work/cut.qrec: the checksum does not match"
  "--record $work/existing.qrec|1||^quenk: $work/existing.qrec is there \(--force replaces it\)$"
  "|1||cannot use the display"
  "--window|1||cannot use the display"
)

check_stream() {
  local options=$1 name=$2 file=$3 pattern=$4
  if [ -z "$pattern" ]; then
    [ -s "$file" ] || return 0
    echo "FAIL: '$options': $name is not empty: $(cat "$file")" >&2
  elif grep -Eq -- "$pattern" "$file"; then
    return 0
  else
    echo "FAIL: '$options': $name has no line like /$pattern/: $(cat "$file")" >&2
  fi
  failures=$((failures + 1))
}

for entry in "${cases[@]}"; do
  IFS='|' read -r options want_status out_pattern err_pattern <<<"$entry"
  # shellcheck disable=SC2086 # the options are words
  (cd run && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 60 "$program" \
    $options >../out.txt 2>../err.txt)
  status=$?
  if [ "$status" -ne "$want_status" ]; then
    echo "FAIL: '$options' ended with $status, not $want_status; stderr: $(cat err.txt)" >&2
    failures=$((failures + 1))
  fi
  check_stream "$options" stdout out.txt "$out_pattern"
  check_stream "$options" stderr err.txt "$err_pattern"
  if [ -n "$(ls -A run)" ]; then
    echo "FAIL: '$options' left files in the working directory: $(ls -A run)" >&2
    failures=$((failures + 1))
  fi
done

# An unknown option's whole message: one line of error, then the usage.
(cd run && env -u DISPLAY "$program" --bogus 2>../err.txt)
usage=$(env -u DISPLAY "$program" --help | sed -n '/^$/q;p')
if [ "$(cat err.txt)" != "quenk: unknown option '--bogus'"$'\n'"$usage" ]; then
  echo "FAIL: the error is not followed by the usage: $(cat err.txt)" >&2
  failures=$((failures + 1))
fi

# Help that cannot be written is a failure, not a success.
(cd run && env -u DISPLAY "$program" --help >/dev/full 2>../err.txt)
status=$?
if [ "$status" -ne 1 ] || ! grep -q 'cannot write the output' err.txt; then
  echo "FAIL: --help into a full device ended with $status: $(cat err.txt)" >&2
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] || exit 1
echo "PASS: ${#cases[@]} command lines, their output and status, nothing opened"
