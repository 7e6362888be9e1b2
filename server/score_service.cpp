/*
 * Takes a submission through its checks in order of cost: size, name, allowance, claim, known run,
 * replay, judgement, storage. Verify reserves replay time and runs the pool, Judge compares the
 * verdict with the server's version and clock, and Keep stores the run and claims a free name.
 * Refusals travel as SubmitResult values; StoreUnavailable is caught in Submit and CheckSender and
 * becomes a 503. Two clocks are used: a steady one for the allowances and Now for dates. runsKept_
 * counts stored runs, and the board cache is read against it.
 */
#include "server/score_service.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "server/calendar_day.h"
#include "server/client_address.h"
#include "server/name_claims.h"
#include "server/player_name.h"
#include "server/run_hash.h"
#include "server/server_log.h"

namespace {

// How far ahead of the server's clock a player's clock may be.
constexpr int64_t kClockSkewSeconds = 300;
constexpr int64_t kSecondsPerDay = 86400;

constexpr int kCreated = 201, kOk = 200, kBadRequest = 400, kForbidden = 403, kTooLarge = 413,
              kUnprocessable = 422, kTooMany = 429, kUnavailable = 503;

SubmitResult Refuse(int status, std::string error) {
  return {status, std::move(error), {}, {}, 0};
}

// Rounds up so that a client does not return too early (1.2 becomes 2), and gives at least 1
// because a retryAfter of 0 sends no header.
int WholeSeconds(double seconds) {
  return std::max(1, static_cast<int>(std::ceil(seconds)));
}

// For the limiter only: it does not jump when the system clock is set, but it does not count from
// 1970, so it must not be mixed with Now.
double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// The initialisers read options_, not `options`, which has been moved from by then. This relies on
// options_ being declared before limiter_ and pool_.
ScoreService::ScoreService(ScoreStore& store, std::vector<RunVerifier> lanes,
                           ServiceOptions options)
    : store_(store),
      options_(std::move(options)),
      limiter_(options_.rates),
      pool_(std::move(lanes), options_.queue) {
  PrepareNameChecks();
}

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
  // Comes after the checks that need no store, so an oversized recording or a bad name costs the
  // sender no submission.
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
      return {kOk, "", std::move(known), ClaimIfFree(player, owner), 0};
    auto verified = Verify(recording, address);
    if (auto* refused = std::get_if<SubmitResult>(&verified)) return std::move(*refused);
    const RunVerdict& verdict = std::get<RunVerdict>(verified);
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

// Takes nothing from any allowance and claims nothing. The default SubmitResult, with status 0,
// means the sender may go on.
SubmitResult ScoreService::CheckSender(std::string_view name, std::string_view secret) {
  const PlayerName player = ReadPlayerName(name);
  if (!player.problem.empty()) return Refuse(kBadRequest, player.problem);
  try {
    const std::optional<NameClaim> owner = store_.FindClaim(player.skeleton);
    if (std::string refusal = ClaimRefusal(player, owner, secret); !refusal.empty())
      return Refuse(kForbidden, std::move(refusal));
  } catch (const StoreUnavailable& e) {
    LogLine(std::string("store error: ") + e.what());
    return Refuse(kUnavailable, "the score store is unavailable");
  }
  return {};
}

SubmitResult ScoreService::Keep(const StoredRun& run, std::string_view recording,
                                const PlayerName& player, const std::optional<NameClaim>& owner) {
  bool added = false;
  std::string secret;
  if (owner) {
    added = store_.Add(run, recording);
  } else {
    NewClaim claim = MakeClaim(player, Now());
    // `owner` was read before the replay, so another player may have claimed the name since. The
    // store decides again in one transaction, and the loser's run is not kept.
    const ClaimedAdd outcome = store_.AddClaiming(claim.claim, run, recording);
    if (outcome == ClaimedAdd::NameTaken) return Refuse(kForbidden, TakenRefusal(player));
    added = outcome == ClaimedAdd::Added;
    secret = std::move(claim.secret);
  }
  // Counted only after the store has the run: a table read under the new count is then sure to
  // include it.
  if (added) ++runsKept_;
  // Read back because the rank is known only to the store.
  auto ranked = store_.Find(run.hash);
  if (!ranked) return Refuse(kUnavailable, "the run was stored but cannot be read back");
  return {added ? kCreated : kOk, "", std::move(ranked), std::move(secret), 0};
}

std::string ScoreService::ClaimIfFree(const PlayerName& player,
                                      const std::optional<NameClaim>& owner) {
  if (owner) return "";
  NewClaim claim = MakeClaim(player, Now());
  // False means another player claimed the name after `owner` was read. The empty secret tells the
  // sender nothing was claimed, and the known run is still returned.
  return store_.Claim(claim.claim) ? std::move(claim.secret) : "";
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
  // Empty when the pool did not replay the recording; nothing was spent then, and the whole
  // reservation goes back.
  std::optional<VerifierPool::Replayed> replayed = pool_.Verify(recording, block);
  const double spent = replayed ? replayed->seconds : 0;
  // With a bound of 2 seconds, a replay of 0.5 gives back 1.5. One that overran to 2.3 gives back
  // 0, as a negative refund would be a further charge.
  limiter_.RefundReplay(address, block, std::max(0.0, bound - spent), SteadySeconds());
  if (replayed) return std::move(replayed->verdict);
  SubmitResult busy = Refuse(kUnavailable, "the server is busy verifying runs; try again shortly");
  busy.retryAfter = WholeSeconds(bound);
  return busy;
}

std::string ScoreService::Health() {
  // The store is asked before the lock is taken, so a slow store does not make other callers wait
  // on the mutex, which guards only lastHealth_.
  std::string problem = store_.Healthy();
  std::lock_guard lock(healthMutex_);
  // lastHealth_ starts empty, so a store that is healthy from the start logs nothing.
  if (problem != lastHealth_)
    LogLine(problem.empty() ? "store: healthy again" : "store: unhealthy: " + problem);
  lastHealth_ = problem;
  return problem;
}

// The order matters: the other fields are judged only once the replay is whole, and the first
// reason found is the one the player reads.
std::string ScoreService::Judge(const RunVerdict& verdict) const {
  if (!verdict.whole) return "the recording does not replay: " + verdict.reason;
  if (verdict.gameVersion != options_.gameVersion)
    return "the recording was made by Quenk " + verdict.gameVersion + "; this server takes " +
           options_.gameVersion;
  const int64_t now = Now();
  // Checked before the age, or a missing time would be reported as a game played too many days
  // ago.
  if (verdict.playedAt == 0)
    return "the recording does not say when it was played (an older format); play the game "
           "again with this version";
  if (verdict.playedAt > now + kClockSkewSeconds)
    return "the recording says it was played later than now; check the clock of its machine";
  if (verdict.playedAt < now - options_.maxRunAgeSeconds)
    return "the recording was played more than " +
           std::to_string(options_.maxRunAgeSeconds / kSecondsPerDay) +
           " days ago; this server takes newer games";
  // An ordinary game has no day, and the rest concerns daily challenges only.
  if (verdict.day.empty()) return "";
  const std::optional<int64_t> start = DayStart(verdict.day);
  if (!start) return "the recording names no real day";
  // With the default grace of 3600, a day's runs are taken until 90000 seconds after its start
  // (86400 + 3600), that second included.
  const int64_t end = *start + kSecondsPerDay;
  if (now > end + options_.dailyGraceSeconds)
    return "the daily challenge of " + verdict.day + " is over";
  if (now < *start) return "the daily challenge of " + verdict.day + " has not begun";
  // Allows a player's clock to be 300 seconds slow: played 300 seconds before the start passes,
  // 301 does not.
  if (verdict.playedAt + kClockSkewSeconds < *start)
    return "the daily challenge of " + verdict.day + " was played before its day began";
  return "";
}
