/*
 * Connects the command line to the live sender and the live watcher. Streaming creates the sender,
 * hooks it to the recording of games and later undoes both in reverse. Watching checks the
 * address, creates the feed and opens the window, where a reader thread fills the feed while this
 * thread replays from it. The state is at file level because ShowLiveGame is passed as a plain
 * function without arguments.
 */
#include "programs/desktop/live_commands.h"

#include <cinttypes>
#include <cstdio>
#include <optional>

#include "platform/platform.h"
#include "platform/recording/stream_pieces.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/title_note.h"
#include "programs/desktop/data_folder.h"
#include "programs/desktop/live_reader.h"
#include "programs/desktop/live_sender.h"
#include "programs/desktop/live_watch.h"

namespace {

constexpr int kFailedStatus = 1;
constexpr int32_t kLastScreenPollMs = 50;

std::optional<LiveSender> sender;
std::optional<LiveFeed> feed;
std::string eventsUrl;

void Print(const CommandResult& said) {
  std::fputs(said.errors.c_str(), stderr);
  std::fputs(said.output.c_str(), stdout);
  std::fflush(stdout);
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "quenk: %s\n", message.c_str());
  return kFailedStatus;
}

// The live game in the window, read by a thread of its own for as long as
// it plays; its last screen stays until a key.
int ShowLiveGame() {
  OpenCellScreen();
  // Lives until this function returns, on whichever path; its destructor then stops the feed and
  // joins the thread.
  const LiveReader reader(eventsUrl, *feed);
  const ReplayedGame replayed = WatchLiveGame(*feed);
  if (PlaybackEndedByViewer()) return 0;
  if (!replayed.whole) return Fail(replayed.reason);
  std::printf("the game ended: score %d, stage %d, ticks %" PRId64 ", screen %08" PRIx32 "\n",
              replayed.score, replayed.stage, replayed.ticks, ScreenFingerprint());
  // Flushed now, so the account can be read while the window still waits for a key.
  std::fflush(stdout);
  while (TakeKey().empty()) PauseMs(kLastScreenPollMs);
  return 0;
}

}  // namespace

void StartStreaming(const CommandLine& command) {
  if (command.streamUrl.empty()) return;
  // EnterDataFolder must have run by now, or the order would carry "." as its folder. The sender
  // must exist before the hooks are made from it.
  sender.emplace(
      LiveOrder{command.streamUrl, command.playerName, EnteredDataFolder()},
      LiveHttp{PostOverHttp, [](const std::string& url) { return GetOverHttp(url, {}); }}, Print);
  StreamEveryGame(PiecesFor(*sender));
}

void FinishStreaming() {
  if (!sender) return;
  // Unhooked first, so no game can reach the sender while it is being destroyed.
  StreamEveryGame({});
  sender.reset();
}

int WatchLive(const CommandLine& command) {
  std::string reason;
  if (!LiveEventsUrl(command.watchUrl, eventsUrl, reason)) {
    return Fail(ShownArgument(command.watchUrl) + ": " + reason);
  }
  feed.emplace();
  SetTitleNote("live game");
  return RunWithSdlBackend(ShowLiveGame, nullptr, command.startWindowed);
}
