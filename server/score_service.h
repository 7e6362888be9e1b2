// What the server does with a submission, apart from HTTP: check the name
// and the sender's allowance, replay the recording (in the verifier pool),
// judge what the replay proved, and keep the run. Every refusal changes nothing.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "server/board_cache.h"
#include "server/player_name.h"
#include "server/rate_limiter.h"
#include "server/score_store.h"
#include "server/verified_run.h"
#include "server/verifier_pool.h"

struct ServiceOptions {
  std::string gameVersion;                // the only version whose runs are taken
  size_t maxRecordingBytes = 256 * 1024;  // far above a long game's recording
  int64_t dailyGraceSeconds = 3600;       // for games finished just after midnight
  int64_t maxRunAgeSeconds = 7 * 86400;   // a game played longer ago is refused
  RateLimits rates;
  double maxReplaySeconds = 2;  // one replay's bound, reserved from the allowance beforehand
  PoolLimits queue;
  bool behindProxy = false;      // count limits for X-Forwarded-For's last address
  std::function<int64_t()> now;  // seconds since 1970; the system clock if empty
};

struct SubmitResult {
  int status = 0;     // the HTTP status: 201 added, 200 already there, else a refusal
  std::string error;  // one line, for a refusal
  std::optional<RankedRun> run;
  std::string secret;  // when this run claimed its name: the player's secret, said once
  int retryAfter = 0;  // seconds, for a refusal that passes with time (Retry-After)
};

class ScoreService {
 public:
  // One verifier per lane of the pool; one lane replays one at a time.
  ScoreService(ScoreStore& store, std::vector<RunVerifier> lanes, ServiceOptions options);
  ScoreService(ScoreStore& store, RunVerifier verifier, ServiceOptions options)
      : ScoreService(store, std::vector<RunVerifier>{std::move(verifier)}, std::move(options)) {}

  // `secret`: the one the name's claim gave its player, or empty.
  SubmitResult Submit(std::string_view recording, std::string_view name, const std::string& address,
                      std::string_view secret = "");
  // Whether `name` may send runs with `secret`, as Submit judges it before
  // any replay: a refusal (its status and error), or status 0.
  SubmitResult CheckSender(std::string_view name, std::string_view secret);
  ScoreStore& Store() { return store_; }
  const ServiceOptions& Options() const { return options_; }
  // Empty when a run could be stored now, else why not. Logs each change.
  std::string Health();
  int64_t Now() const;
  // How many runs this server has kept since it started: the tables change
  // only when this moves (or another server on the same database keeps one).
  uint64_t RunsKept() const { return runsKept_.load(); }
  BoardCache& Boards() { return boards_; }

 private:
  // The refusal for what the replay proved, or empty when the run stands.
  std::string Judge(const RunVerdict& verdict) const;
  // The verdict, or a refusal when the allowance or the queue is spent.
  std::variant<RunVerdict, SubmitResult> Verify(std::string_view recording,
                                                const std::string& address);
  // Keeps a run that stands, claiming its name when no one holds it.
  SubmitResult Keep(const StoredRun& run, std::string_view recording, const PlayerName& player,
                    const std::optional<NameClaim>& owner);
  // The secret when `player` is free and this claims it, else empty.
  std::string ClaimIfFree(const PlayerName& player, const std::optional<NameClaim>& owner);

  ScoreStore& store_;
  ServiceOptions options_;
  RateLimiter limiter_;
  VerifierPool pool_;
  std::mutex healthMutex_;
  std::string lastHealth_;
  std::atomic<uint64_t> runsKept_{0};
  BoardCache boards_;
};
