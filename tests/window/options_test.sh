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
mkfifo "$work/pipe.qrec"
failures=0

# options (as one word) | status | a line of stdout | a line of stderr
# (patterns; an empty one means the stream stays empty)
cases=(
  "--help|0|^Usage: quenk \[--window\] \[--data-dir DIR . --user-data\] \[--daily\]$|"
  "-h|0|^Report bugs to: https?://[^ ]+$|"
  "--window -h|0|^Usage: quenk |"
  "-- --help|2||^quenk: unexpected argument '--help'$"
  "--window --|1||^quenk: cannot use the display: no display is named"
  "--data-dir|2||^quenk: option '--data-dir' needs a folder$"
  "--version|0|^quenk [0-9]+\.[0-9]+\.[0-9]+$|"
  "--window --version|0|^quenk [0-9]|"
  "--bogus|2||^quenk: unknown option '--bogus'$"
  "stage2|2||^quenk: unexpected argument 'stage2'$"
  "--bogus --help|2||^quenk: unknown option '--bogus'$"
  "--record|2||^quenk: option '--record' needs a file name$"
  "--force|2||^quenk: --force goes with --record$"
  "--verify $replays/quit.qrec --window|2||^quenk: --verify goes with no other option$"
  "--verify $replays/quit.qrec --data-dir d|2||^quenk: --verify goes with no other option$"
  "--replay $replays/quit.qrec --data-dir d|2||^quenk: --replay goes with no option but --window$"
  "--replay $replays/quit.qrec --user-data|2||^quenk: --replay goes with no option but --window$"
  "--verify $replays/cleared_stage_1.qrec|0|^score 640$|"
  "--verify $work/cut.qrec|1||^quenk: $work/cut.qrec: the checksum does not match"
  "--verify missing.qrec|1||^quenk: cannot read missing.qrec: No such file or directory$"
  "--replay missing.qrec|1||^quenk: cannot read missing.qrec: No such file or directory$"
  "--replay $work/cut.qrec|1||^quenk: $work/cut.qrec: the checksum does not match"
  "--verify $work/pipe.qrec|1||^quenk: cannot read $work/pipe.qrec: not a regular file$"
  "--replay $work/pipe.qrec|1||^quenk: cannot read $work/pipe.qrec: not a regular file$"
  "--record $work/existing.qrec|1||^quenk: $work/existing.qrec is there \(--force replaces it\)$"
  "--record $work/no/such/run.qrec|1||^quenk: cannot save the recording $work/no/such/run.qrec: No such file or directory$"
  "--window --record $work/existing.qrec/run.qrec|1||^quenk: cannot save the recording $work/existing.qrec/run.qrec: Not a directory$"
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

# A huge argument is echoed shortened, and an escape sequence never reaches
# the terminal raw.
(cd run && env -u DISPLAY "$program" "$(printf 'x%.0s' {1..100000})" 2>../err.txt)
if [ "$(head -n 1 err.txt)" != "quenk: unexpected argument '$(printf 'x%.0s' {1..40})...'" ]; then
  echo "FAIL: a long argument was echoed as: $(head -c 200 err.txt)" >&2
  failures=$((failures + 1))
fi
(cd run && env -u DISPLAY "$program" $'--\e[2J\a' 2>../err.txt)
if [ "$(head -n 1 err.txt)" != "quenk: unknown option '--\x1b[2J\x07'" ] || grep -q $'\e' err.txt; then
  echo "FAIL: an escape sequence was echoed as: $(od -c err.txt | head -n 3)" >&2
  failures=$((failures + 1))
fi

# A file name in a message is shown as an argument is: an escape sequence
# never reaches the terminal, a newline never splits the line, a huge name is
# cut (to 160 characters).
(cd run && env -u DISPLAY "$program" --verify $'\e]0;x\a' 2>../err.txt)
if [ "$(cat err.txt)" != 'quenk: cannot read \x1b]0;x\x07: No such file or directory' ]; then
  echo "FAIL: a file name with an escape sequence was shown as: $(od -c err.txt | head -n 3)" >&2
  failures=$((failures + 1))
fi
(cd run && env -u DISPLAY "$program" --replay $'a\nb.qrec' 2>../err.txt)
if [ "$(cat err.txt)" != 'quenk: cannot read a\x0ab.qrec: No such file or directory' ]; then
  echo "FAIL: a file name with a newline was shown as: $(cat err.txt)" >&2
  failures=$((failures + 1))
fi
folder="$work/existing.qrec/$(printf 'd%.0s' {1..100000})"
(cd run && env -u DISPLAY -u WAYLAND_DISPLAY "$program" --data-dir "$folder" 2>../err.txt)
status=$?
if [ "$status" -ne 1 ] || [ "$(wc -l <err.txt)" -ne 1 ] ||
  [[ "$(cat err.txt)" != "quenk: cannot use the data folder ${folder:0:160}...: "* ]]; then
  echo "FAIL: a huge data folder ended with $status and was shown as: $(head -c 300 err.txt)" >&2
  failures=$((failures + 1))
fi

# --user-data makes $XDG_DATA_HOME/quenk, for the player alone, before it
# looks for a display.
(cd run && env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME="$work/xdg" "$program" --user-data \
  >/dev/null 2>&1)
if [ "$(stat -c %a "$work/xdg/quenk" 2>/dev/null)" != 700 ]; then
  echo "FAIL: --user-data did not make $work/xdg/quenk with mode 700" >&2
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
