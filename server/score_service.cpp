#include "server/score_service.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "server/calendar_day.h"
#include "server/client_address.h"
#include "server/log_line.h"
#include "server/player_name.h"
#include "server/run_hash.h"

namespace {

constexpr int kCreated = 201, kOk = 200, kBadRequest = 400, kTooLarge = 413, kUnprocessable = 422,
              kTooMany = 429, kUnavailable = 503;

SubmitResult Refuse(int status, std::string error) {
  return {status, std::move(error), {}, 0};
}

int WholeSeconds(double seconds) {
  return std::max(1, static_cast<int>(std::ceil(seconds)));
}

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

ScoreService::ScoreService(ScoreStore& store, std::vector<RunVerifier> lanes,
                           ServiceOptions options)
    : store_(store),
      options_(std::move(options)),
      limiter_(options_.rates),
      pool_(std::move(lanes), options_.queue) {}

int64_t ScoreService::Now() const {
  if (options_.now) return options_.now();
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

SubmitResult ScoreService::Submit(std::string_view recording, std::string_view name,
                                  const std::string& address) {
  if (recording.size() > options_.maxRecordingBytes)
    return Refuse(kTooLarge, "the recording is larger than this server takes");
  if (const std::string problem = NameProblem(name); !problem.empty())
    return Refuse(kBadRequest, problem);
  if (!limiter_.TakeSubmission(address, SteadySeconds()))
    return Refuse(kTooMany, "too many submissions from this address; try again in a minute");
  try {
    const std::string hash = RunHash(recording);
    // The same recording again is the same run: it counts once, as first sent.
    if (auto known = store_.Find(hash)) return {kOk, "", std::move(known), 0};
    auto verified = Verify(recording, address);
    if (auto* refused = std::get_if<SubmitResult>(&verified)) return std::move(*refused);
    const RunVerdict& verdict = std::get<RunVerdict>(verified);
    if (std::string refusal = Judge(verdict); !refusal.empty())
      return Refuse(kUnprocessable, std::move(refusal));
    StoredRun run{hash,          std::string(name), verdict.score,       verdict.stage,
                  verdict.ticks, verdict.day,       verdict.gameVersion, Now()};
    const bool added = store_.Add(run, recording);
    auto ranked = store_.Find(hash);
    if (!ranked) return Refuse(kUnavailable, "the run was stored but cannot be read back");
    return {added ? kCreated : kOk, "", std::move(ranked), 0};
  } catch (const StoreUnavailable& e) {
    return Refuse(kUnavailable, "the score store is unavailable");
  }
}

// The replay's whole bound is reserved before it starts (no overdraft by
// requests at once) and what it did not use given back.
std::variant<RunVerdict, SubmitResult> ScoreService::Verify(std::string_view recording,
                                                            const std::string& address) {
  const std::string block = AddressBlock(address);
  const double bound = options_.maxReplaySeconds;
  if (!limiter_.ReserveReplay(address, block, bound, SteadySeconds())) {
    SubmitResult refusal =
        Refuse(kTooMany, "this address or its network has used its replay time; try again later");
    refusal.retryAfter =
        WholeSeconds(limiter_.SecondsUntilReplay(address, block, bound, SteadySeconds()));
    return refusal;
  }
  std::optional<VerifierPool::Replayed> replayed = pool_.Verify(recording, block);
  const double spent = replayed ? replayed->seconds : 0;
  limiter_.RefundReplay(address, block, std::max(0.0, bound - spent), SteadySeconds());
  if (replayed) return std::move(replayed->verdict);
  SubmitResult busy = Refuse(kUnavailable, "the server is busy verifying runs; try again shortly");
  busy.retryAfter = WholeSeconds(bound);
  return busy;
}

std::string ScoreService::Health() {
  std::string problem = store_.Healthy();
  std::lock_guard lock(healthMutex_);
  if (problem != lastHealth_)
    LogLine(problem.empty() ? "store: healthy again" : "store: unhealthy: " + problem);
  lastHealth_ = problem;
  return problem;
}

std::string ScoreService::Judge(const RunVerdict& verdict) const {
  if (!verdict.whole) return "the recording does not replay: " + verdict.reason;
  if (verdict.gameVersion != options_.gameVersion)
    return "the recording was made by Quenk " + verdict.gameVersion + "; this server takes " +
           options_.gameVersion;
  if (verdict.day.empty()) return "";
  const std::optional<int64_t> start = DayStart(verdict.day);
  if (!start) return "the recording names no real day";
  const int64_t now = Now(), end = *start + 86400;
  if (now > end + options_.dailyGraceSeconds)
    return "the daily challenge of " + verdict.day + " is over";
  if (now < *start - options_.dailyGraceSeconds)
    return "the daily challenge of " + verdict.day + " has not begun";
  return "";
}
