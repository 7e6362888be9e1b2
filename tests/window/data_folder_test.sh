# The data folder the desktop entry asks for (--user-data): the best score is
# read from $XDG_DATA_HOME/quenk and nothing lands in the working folder;
# when that folder is deleted while the game runs, a game that ended with
# the best score says on standard error, in one line, which file could not
# be kept and why, and goes on to the title.
#   bash data_folder_test.sh /path/to/quenk
set -u
source "$(dirname "$0")/window_session.sh"
source "$(dirname "$0")/window_play.sh"

before_start() {
  export XDG_DATA_HOME="$SESSION_DIR/data"
  mkdir -p "$XDG_DATA_HOME/quenk"
  # A best score of 0: a game quit at once ends with the best score.
  printf 'hi-score\r\n 0\r\n' >"$XDG_DATA_HOME/quenk/hiscore.txt"
}

start_session "$1" --user-data
start_stage_1
shows 2 21 " Hi-Score  00000000" || fail "the best score was not read from $XDG_DATA_HOME/quenk"

rm -rf "$XDG_DATA_HOME"
press Escape
poll_until 5 dialog_shown || fail "Escape did not open the quit dialog"
press y
poll_until 10 title_shown || fail "Y did not end the game and show the title"
program_running || fail "the program ended instead of showing the title"
leave_from_title

said=$(grep -v '^ALSA lib' "$SESSION_DIR/quenk.log")
want="quenk: the best score could not be kept in $XDG_DATA_HOME/quenk/hiscore.txt: No such file or directory"
[ "$said" = "$want" ] || fail "the program said \"$said\", not \"$want\""
[ -z "$(ls -A "$SESSION_DIR/work")" ] || fail "files in the working folder: $(ls -A "$SESSION_DIR/work")"
echo "PASS: the best score read from \$XDG_DATA_HOME/quenk; its loss reported in one line"
