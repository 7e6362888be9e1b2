#include "server/score_service.h"

#include <chrono>

#include "server/calendar_day.h"
#include "server/name_claims.h"
#include "server/run_hash.h"
#include "server/server_log.h"

namespace {

// How far ahead of the server's clock a player's clock may be.
constexpr int64_t kClockSkewSeconds = 300;
constexpr int64_t kSecondsPerDay = 86400;

constexpr int kCreated = 201, kOk = 200, kBadRequest = 400, kForbidden = 403, kTooLarge = 413,
              kUnprocessable = 422, kTooMany = 429, kUnavailable = 503;

SubmitResult Refuse(int status, std::string error) {
  return {status, std::move(error), {}, {}};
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
                                  const std::string& address, std::string_view secret) {
  if (recording.size() > options_.maxRecordingBytes)
    return Refuse(kTooLarge, "the recording is larger than this server takes");
  const PlayerName player = ReadPlayerName(name);
  if (!player.problem.empty()) return Refuse(kBadRequest, player.problem);
  if (!limiter_.TakeSubmission(address, SteadySeconds()))
    return Refuse(kTooMany, "too many submissions from this address; try again in a minute");
  try {
    // Whose name it is, before the costly replay.
    const std::optional<NameClaim> owner = store_.FindClaim(player.skeleton);
    if (std::string refusal = ClaimRefusal(player, owner, secret); !refusal.empty())
      return Refuse(kForbidden, std::move(refusal));
    const std::string hash = RunHash(recording);
    // The same recording again is the same run: it counts once, as first sent.
    if (auto known = store_.Find(hash))
      return {kOk, "", std::move(known), ClaimIfFree(player, owner)};
    if (!limiter_.HasReplayTime(address, SteadySeconds()))
      return Refuse(kTooMany, "this address has used its replay time; try again in a minute");
    const RunVerdict verdict = Verify(recording, address);
    if (std::string refusal = Judge(verdict); !refusal.empty())
      return Refuse(kUnprocessable, std::move(refusal));
    // Under the name as its owner spelled it: a name that reads alike is the same.
    StoredRun run{hash,
                  owner ? owner->name : player.name,
                  verdict.score,
                  verdict.stage,
                  verdict.ticks,
                  verdict.day,
                  verdict.gameVersion,
                  Now()};
    return Keep(run, recording, player, owner);
  } catch (const StoreUnavailable& e) {
    LogLine(std::string("store error: ") + e.what());
    return Refuse(kUnavailable, "the score store is unavailable");
  }
}

SubmitResult ScoreService::Keep(const StoredRun& run, std::string_view recording,
                                const PlayerName& player, const std::optional<NameClaim>& owner) {
  bool added = false;
  std::string secret;
  if (owner) {
    added = store_.Add(run, recording);
  } else {
    NewClaim claim = MakeClaim(player, Now());
    const ClaimedAdd outcome = store_.AddClaiming(claim.claim, run, recording);
    if (outcome == ClaimedAdd::NameTaken) return Refuse(kForbidden, TakenRefusal(player));
    added = outcome == ClaimedAdd::Added;
    secret = std::move(claim.secret);
  }
  auto ranked = store_.Find(run.hash);
  if (!ranked) return Refuse(kUnavailable, "the run was stored but cannot be read back");
  return {added ? kCreated : kOk, "", std::move(ranked), std::move(secret)};
}

std::string ScoreService::ClaimIfFree(const PlayerName& player,
                                      const std::optional<NameClaim>& owner) {
  if (owner) return "";
  NewClaim claim = MakeClaim(player, Now());
  return store_.Claim(claim.claim) ? std::move(claim.secret) : "";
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
  const int64_t now = Now();
  if (verdict.playedAt == 0)
    return "the recording does not say when it was played (an older format); play the game "
           "again with this version";
  if (verdict.playedAt > now + kClockSkewSeconds)
    return "the recording says it was played later than now; check the clock of its machine";
  if (verdict.playedAt < now - options_.maxRunAgeSeconds)
    return "the recording was played more than " +
           std::to_string(options_.maxRunAgeSeconds / kSecondsPerDay) +
           " days ago; this server takes newer games";
  if (verdict.day.empty()) return "";
  const std::optional<int64_t> start = DayStart(verdict.day);
  if (!start) return "the recording names no real day";
  const int64_t end = *start + kSecondsPerDay;
  if (now > end + options_.dailyGraceSeconds)
    return "the daily challenge of " + verdict.day + " is over";
  if (now < *start) return "the daily challenge of " + verdict.day + " has not begun";
  if (verdict.playedAt + kClockSkewSeconds < *start)
    return "the daily challenge of " + verdict.day + " was played before its day began";
  return "";
}
