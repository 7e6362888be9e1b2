/*
 * Runs one worker process per game and keeps what it answers. The constructor spawns the worker
 * and sends it the header; Feed and End then write tagged messages from the caller's thread, while
 * a listener thread reads the answers into progress_ and verdict_ under mutex_. The first verdict
 * ends the game: Feed and End send nothing after it. A failed send only kills the worker, and the
 * listener turns the closed pipe into the verdict.
 */
#include "server/live/live_replay.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <nlohmann/json.hpp>

namespace {

// A chunk is a couple of seconds of play: the worker replays it in
// milliseconds, so a pipe that stays full this long has a stuck worker.
constexpr auto kSendDeadline = std::chrono::seconds(5);

RunVerdict Refused(std::string reason) {
  RunVerdict verdict;
  verdict.reason = std::move(reason);
  return verdict;
}

}  // namespace

LiveReplay::LiveReplay(std::vector<std::string> command, std::string_view header) {
  // Process-wide: writing to a dead worker's pipe then fails with an error instead of killing the
  // server.
  signal(SIGPIPE, SIG_IGN);
  if (!SpawnWorker(std::move(command), worker_)) {
    verdict_ = Refused("the live replay could not be started");
    return;
  }
  // Started before the header goes out. If that send fails, the listener records the verdict, so
  // the result of Send can be ignored here.
  listener_ = std::thread([this] { Listen(); });
  Send(kLiveHeader, header);
}

LiveReplay::~LiveReplay() {
  {
    std::lock_guard lock(mutex_);
    // The negative pid signals the worker's whole process group. This must come before the join,
    // as Listen reads without a deadline.
    if (worker_.pid > 0) kill(-worker_.pid, SIGKILL);  // the listener then reads an end
  }
  if (listener_.joinable()) listener_.join();
  // Only after the join, since Listen uses worker_ until it returns.
  KillWorker(worker_);
}

bool LiveReplay::Send(char kind, std::string_view bytes) {
  std::string message(1, kind);
  message += bytes;
  if (SendMessage(worker_.toWorker, message, WorkerClock::now() + kSendDeadline)) return true;
  std::lock_guard lock(mutex_);
  if (worker_.pid > 0) kill(-worker_.pid, SIGKILL);
  return false;
}

bool LiveReplay::Feed(std::string_view chunk) {
  return !Verdict() && Send(kLiveChunk, chunk);
}

bool LiveReplay::End(std::string_view end) {
  return !Verdict() && Send(kLiveEnd, end);
}

void LiveReplay::Await(int64_t chunks, std::chrono::milliseconds most) {
  std::unique_lock lock(mutex_);
  // A count already reached, or a verdict already there, returns at once; otherwise each progress
  // answer and Finish wake it to look again.
  changed_.wait_for(lock, most, [&] { return verdict_ || progress_.chunks >= chunks; });
}

LiveProgress LiveReplay::Progress() {
  std::lock_guard lock(mutex_);
  return progress_;
}

std::optional<RunVerdict> LiveReplay::Verdict() {
  std::lock_guard lock(mutex_);
  return verdict_;
}

void LiveReplay::Finish(RunVerdict verdict) {
  std::lock_guard lock(mutex_);
  // A later verdict never replaces the first.
  if (!verdict_) verdict_ = std::move(verdict);
  changed_.notify_all();
}

// A failed read, an empty message, an unknown kind and broken JSON all leave the loop for the same
// refusal.
void LiveReplay::Listen() {
  std::string message;
  while (ReceiveMessage(worker_.fromWorker, message, WorkerClock::time_point::max()) &&
         !message.empty()) {
    try {
      if (message[0] == kLiveVerdict) return Finish(ParseVerdict(message.substr(1)));
      if (message[0] != kLiveProgress) break;
      const auto j = nlohmann::json::parse(message.substr(1));
      std::lock_guard lock(mutex_);
      // The three values are read before the assignment, so a missing one throws and leaves the
      // old progress whole.
      progress_ = {j.at("chunks").get<int64_t>(), j.at("stage").get<int32_t>(),
                   j.at("score").get<int64_t>()};
      changed_.notify_all();
    } catch (const nlohmann::json::exception&) {
      break;
    }
  }
  Finish(Refused("the live replay stopped"));
}

int RunLiveReplayWorker(int (*serve)(int in, int out)) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive the server
  // Whatever the game might print stays out of the answers.
  const int answers = dup(STDOUT_FILENO);
  // The duplicate had to be taken first: from here on descriptor 1 is standard error.
  dup2(STDERR_FILENO, STDOUT_FILENO);
  return serve(STDIN_FILENO, answers);
}
