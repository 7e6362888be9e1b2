# A live game from end to end, through the real quenk-server: the test
# player plays a game of two stages and sends it live (as quenk --stream
# does); a watcher joins while it is under way (as quenk --watch does, and
# quenk --watch itself in SDL's offscreen window) and ends on the player's
# last screen, cell for cell; the run the server keeps is the one
# quenk --verify proves from the player's own recording of the game.
#   bash end_to_end_test.sh quenk-server live_runner quenk
set -u
server_program=$(readlink -f "$1")
runner=$(readlink -f "$2")
quenk=$(readlink -f "$3")
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1
fail() {
  echo "FAIL: $*" >&2
  for log in server.err player.out watcher.out watcher.err window.out window.err; do
    [ -s "$log" ] && { echo "--- $log" >&2; tail -5 "$log" >&2; }
  done
  exit 1
}

# quenk-server will not run as root: as root, it runs as nobody, who owns
# the test's folder.
user_args=()
if [ "$(id -u)" -eq 0 ]; then
  chown nobody: "$work"
  user_args=(--user nobody)
fi
"$server_program" --db "$work/scores.sqlite" --port 0 "${user_args[@]}" >server.out 2>server.err &
pids+=($!)
for _ in $(seq 300); do grep -q "listening on" server.out && break; sleep 0.1; done
kill -0 "${pids[0]}" 2>/dev/null || fail "the server ended at its start"
base=$(sed -n 's/.*listening on \(http:[^ ]*\).*/\1/p' server.out | head -1)
base=${base%/}
[ -n "$base" ] || fail "the server did not start"

"$runner" play "$base" Ann game.qrec played.screen >player.out 2>player.err &
player=$!
pids+=($player)
for _ in $(seq 300); do grep -q "watch it live:" player.out && break; sleep 0.1; done
address=$(sed -n 's/.*(or quenk --watch \(http:[^)]*\)).*/\1/p' player.out)
[ -n "$address" ] || fail "the player printed no address to watch"
sleep 1  # the watchers join a game under way

"$runner" watch "$address" watched.screen >watcher.out 2>watcher.err &
watcher=$!
pids+=($watcher)
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$quenk" --window --watch "$address" \
  >window.out 2>window.err &
window=$!
pids+=($window)

wait "$player" || fail "the player ended with status $?"
wait "$watcher" || fail "the watcher ended with status $?"
for _ in $(seq 600); do grep -q "the game ended" window.out && break; sleep 0.1; done
kill "$window" 2>/dev/null  # it keeps the last screen until a key

stored=$(grep -o "stored: score [0-9]*, rank [0-9]*" player.out)
[ -n "$stored" ] || fail "the server kept no run: $(cat player.out)"
cmp -s played.screen watched.screen || fail "the watcher's last screen is not the player's"
played=$(sed -n 's/^played: screen \([0-9a-f]*\)$/\1/p' player.out)
watched=$(sed -n 's/.*, screen \([0-9a-f]*\)$/\1/p' watcher.out)
window_screen=$(sed -n 's/.*, screen \([0-9a-f]*\)$/\1/p' window.out)
[ -n "$played" ] && [ "$played" = "$watched" ] || fail "screens $played and $watched"
[ "$window_screen" = "$played" ] || fail "quenk --watch ended on screen '$window_screen', not $played"

# The stored run is the one the player's own recording proves.
"$quenk" --verify game.qrec >verify.out 2>&1 || fail "quenk --verify: $(cat verify.out)"
score=$(sed -n 's/^score //p' verify.out)
stage=$(sed -n 's/^stage //p' verify.out)
ticks=$(sed -n 's/^ticks //p' verify.out)
[ "$stored" = "stored: score $score, rank 1" ] || fail "$stored, but --verify says score $score"
for said in watcher.out window.out; do
  grep -q "the game ended: score $score, stage $stage, ticks $ticks," "$said" ||
    fail "$said: $(cat "$said"), but --verify says score $score, stage $stage, ticks $ticks"
done
[ "$stage" -eq 3 ] || fail "the game ended on stage $stage, not 3"
echo "PASS: a game of $ticks ticks (score $score) watched live to its last screen; $stored"
