// A live game proved as it goes: one worker process per game replays it
// while its chunks arrive (the game's state is per process), and says how
// far it got and, at once, the first thing the game could not have read.
// The server's side here; the worker's side is live_replay_worker.h.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "server/verified_run.h"
#include "server/worker_process.h"

// The first argument that makes quenk-server a live game's worker.
inline constexpr const char* kLiveReplayFlag = "--live-replay-worker";

// Messages to the worker start with one of these; its answers with
// kLiveProgress (JSON: chunks, stage, score) or kLiveVerdict (VerdictText).
inline constexpr char kLiveHeader = 'H', kLiveChunk = 'C', kLiveEnd = 'E';
inline constexpr char kLiveProgress = 'P', kLiveVerdict = 'V';

struct LiveProgress {
  int64_t chunks = 0;  // chunks replayed whole
  int32_t stage = 0;
  int64_t score = 0;
};

class LiveReplay {
 public:
  // Starts the worker with `command` and hands it the stream's header.
  LiveReplay(std::vector<std::string> command, std::string_view header);
  ~LiveReplay();
  LiveReplay(const LiveReplay&) = delete;
  LiveReplay& operator=(const LiveReplay&) = delete;

  // False when the worker is gone or could not take it in time.
  bool Feed(std::string_view chunk);
  bool End(std::string_view end);
  // Waits until `chunks` chunks are replayed, the replay ended, or `most`
  // passed.
  void Await(int64_t chunks, std::chrono::milliseconds most);

  LiveProgress Progress();
  // The replay's verdict once it ended: at the stream's end, or earlier at
  // a refusal (whole false) or when the worker died.
  std::optional<RunVerdict> Verdict();

 private:
  bool Send(char kind, std::string_view bytes);
  void Listen();
  void Finish(RunVerdict verdict);

  WorkerProcess worker_;
  std::mutex mutex_;
  std::condition_variable changed_;
  LiveProgress progress_;
  std::optional<RunVerdict> verdict_;
  std::thread listener_;
};

// quenk-server run as a live game's worker: `serve` reads the stream from
// `in` and writes progress and the verdict to `out`.
int RunLiveReplayWorker(int (*serve)(int in, int out));
