#include "server/score_service.h"

#include <chrono>

#include "server/calendar_day.h"
#include "server/player_name.h"
#include "server/run_hash.h"
#include "server/server_log.h"

namespace {

constexpr int kCreated = 201, kOk = 200, kBadRequest = 400, kTooLarge = 413, kUnprocessable = 422,
              kTooMany = 429, kUnavailable = 503;

SubmitResult Refuse(int status, std::string error) {
  return {status, std::move(error), {}};
}

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

ScoreService::ScoreService(ScoreStore& store, RunVerifier verifier, ServiceOptions options)
    : store_(store),
      verifier_(std::move(verifier)),
      options_(std::move(options)),
      limiter_(options_.rates) {}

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
    if (auto known = store_.Find(hash)) return {kOk, "", std::move(known)};
    if (!limiter_.HasReplayTime(address, SteadySeconds()))
      return Refuse(kTooMany, "this address has used its replay time; try again in a minute");
    const RunVerdict verdict = Verify(recording, address);
    if (std::string refusal = Judge(verdict); !refusal.empty())
      return Refuse(kUnprocessable, std::move(refusal));
    StoredRun run{hash,          std::string(name), verdict.score,       verdict.stage,
                  verdict.ticks, verdict.day,       verdict.gameVersion, Now()};
    const bool added = store_.Add(run, recording);
    auto ranked = store_.Find(hash);
    if (!ranked) return Refuse(kUnavailable, "the run was stored but cannot be read back");
    return {added ? kCreated : kOk, "", std::move(ranked)};
  } catch (const StoreUnavailable& e) {
    LogLine(std::string("store error: ") + e.what());
    return Refuse(kUnavailable, "the score store is unavailable");
  }
}

RunVerdict ScoreService::Verify(std::string_view recording, const std::string& address) {
  std::lock_guard lock(verifying_);
  const double start = SteadySeconds();
  RunVerdict verdict = verifier_(recording);
  limiter_.ChargeReplay(address, SteadySeconds() - start, SteadySeconds());
  return verdict;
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
