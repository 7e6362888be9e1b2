// The rules of a submission, with the stand-in verifier and a SQLite store.
#include "server/score_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <map>
#include <thread>

#include "server/calendar_day.h"
#include "server/run_hash.h"
#include "tests/server/fake_verifier.h"
#include "tests/server/store_location.h"
#include "tests/server/verifier_gate.h"

namespace {

constexpr int64_t kNoon13 = 1797163200;  // 2026-12-13 12:00:00 UTC
constexpr int64_t kDay = 86400;

// Verify in the fixture looks for this marker; a recording without it is stamped with the test's
// clock.
std::string PlayedAt(const std::string& recording, int64_t seconds) {
  return recording + " played=" + std::to_string(seconds);
}

// Runs a ScoreService over a real SQLite store, with a clock that a test moves by assigning now_.
// The order of the members matters: the store opens at location_, and service_ refers to the store
// and, through its callbacks, to replays_ and now_. Being last, service_ is built after them and
// destroyed before them.
class ScoreServiceTest : public testing::Test {
 protected:
  ScoreServiceTest()
      : location_(*StoreLocation::Make(StoreKind::Sqlite)),
        store_(OpenScoreStore(location_.where)),
        service_(
            *store_,
            [this](std::string_view recording) {
              // Counts the calls, so a test can tell a replay from an answer given out of the
              // store.
              ++replays_;
              return Verify(recording);
            },
            Options()) {}

  // A game just played, by this test's clock, unless the recording says when.
  RunVerdict Verify(std::string_view recording) const {
    RunVerdict verdict = FakeVerify(recording);
    if (recording.find(" played=") == std::string_view::npos) verdict.playedAt = now_;
    return verdict;
  }

  // The rates are set high so that they do not interfere; tests of a limit lower the one they need
  // and build their own service.
  ServiceOptions Options() {
    ServiceOptions options;
    options.gameVersion = kFakeGameVersion;
    options.maxRecordingBytes = 1000;
    // Read at each call, so a new now_ also reaches services that are already built.
    options.now = [this] { return now_; };
    options.rates = {1000, 1000, 1000, 1000};
    return options;
  }
  // Adds the runs on one board to the number of days the store lists, so that zero shows neither
  // was left behind.
  size_t Stored() { return store_->Board("", 100, 0).size() + store_->Days(100).size(); }

  StoreLocation location_;
  std::unique_ptr<ScoreStore> store_;
  int replays_ = 0;
  int64_t now_ = kNoon13;
  ScoreService service_;
};

// A rank in a result is the rank at the time of that submission. Ann's 300 is first until Bob's
// 700 arrives, so her new rank has to be read from the store.
TEST_F(ScoreServiceTest, TheScoreIsWhatTheReplayReachesAndTheRankFollows) {
  const auto first = service_.Submit(FakeRecording(300), "Ann", "a");
  ASSERT_EQ(first.status, 201) << first.error;
  EXPECT_EQ(first.run->run.score, 300);
  EXPECT_EQ(first.run->run.hash, RunHash(FakeRecording(300)));
  EXPECT_EQ(first.run->rank, 1);
  const auto second = service_.Submit(FakeRecording(700), "Bob", "a");
  EXPECT_EQ(second.run->rank, 1);
  EXPECT_EQ(store_->Find(first.run->run.hash)->rank, 2);
}

// The second sender has another name and address, yet gets 200 instead of 201 and the run under
// its first name.
TEST_F(ScoreServiceTest, TheSameRecordingAgainCountsOnceWithoutASecondReplay) {
  ASSERT_EQ(service_.Submit(FakeRecording(300), "Ann", "a").status, 201);
  const auto again = service_.Submit(FakeRecording(300), "Bob", "b");
  EXPECT_EQ(again.status, 200);
  EXPECT_EQ(again.run->run.name, "Ann");
  EXPECT_EQ(replays_, 1);
  EXPECT_EQ(store_->Board("", 10, 0).size(), 1u);
}

// One row of the table below: the recording and name to submit, the status expected, and a label
// for failure messages.
struct Refusal {
  const char* what;
  std::string recording;
  std::string name;
  int status;
};

// The status tells the kind of refusal: 413 for size, 400 for the name, 422 for what the recording
// holds. The first row exceeds the limit of 1000 bytes by the length of the fake recording.
TEST_F(ScoreServiceTest, EveryRefusalSaysWhyAndChangesNothing) {
  const Refusal refusals[] = {
      {"oversized", FakeRecording(1) + std::string(1000, ' '), "Ann", 413},
      {"bad name", FakeRecording(1), "<script>", 400},
      {"empty name", FakeRecording(1), "", 400},
      {"not a recording", "garbage", "Ann", 422},
      {"truncated", FakeRecording(1).substr(0, 20), "Ann", 422},
      {"other version", FakeRecording(1, "", 0, "0.0.9"), "Ann", 422},
      {"daily long over", FakeRecording(1, "2026-12-11"), "Ann", 422},
      {"daily not begun", FakeRecording(1, "2026-12-15"), "Ann", 422},
      {"no such day", FakeRecording(1, "2026-02-30"), "Ann", 422},
      {"no time of play", PlayedAt(FakeRecording(1), 0), "Ann", 422},
      {"played in 1970", PlayedAt(FakeRecording(1), 1), "Ann", 422},
      {"played eight days ago", PlayedAt(FakeRecording(1), kNoon13 - 8 * kDay), "Ann", 422},
      {"played in an hour", PlayedAt(FakeRecording(1), kNoon13 + 3600), "Ann", 422},
      {"daily played before its day", PlayedAt(FakeRecording(1, "2026-12-13"), kNoon13 - kDay),
       "Ann", 422},
  };
  for (const Refusal& r : refusals) {
    const auto result = service_.Submit(r.recording, r.name, "a");
    EXPECT_EQ(result.status, r.status) << r.what;
    EXPECT_FALSE(result.error.empty()) << r.what;
    EXPECT_FALSE(result.run) << r.what;
  }
  // Checked once after all the rows, since any row that stored something would still show here.
  EXPECT_EQ(Stored(), 0u);
}

// A day's table stays open for an hour after midnight, for games finished
// just after it; then it is closed.
TEST_F(ScoreServiceTest, ADailyIsTakenUntilAnHourAfterItsDayEnds) {
  // The start of the 14th is the end of the 13th, so the hour of grace is counted from here.
  const int64_t midnight = *DayStart("2026-12-14");
  // 00:59:59 on the 14th. The game is stamped with this time as well, so a daily may be played
  // shortly after its day has ended.
  now_ = midnight + 3599;
  const auto first = service_.Submit(FakeRecording(5, "2026-12-13", 1), "Ann", "a");
  EXPECT_EQ(first.status, 201);
  now_ = midnight + 3601;
  EXPECT_EQ(service_.Submit(FakeRecording(5, "2026-12-13", 2), "Ann", "a", first.secret).status,
            422);
  // At the same moment, 01:00:01, the new day's game is taken, so the refusal above is about the
  // day and not about the sender.
  EXPECT_EQ(service_.Submit(FakeRecording(5, "2026-12-14", 3), "Ann", "a", first.secret).status,
            201);
  EXPECT_EQ(store_->Board("2026-12-13", 10, 0).size(), 1u);
}

// No table opens before its day by the server's clock; a player's clock may
// run a little ahead, and a game may be some days old.
TEST_F(ScoreServiceTest, ADayBeginsAtMidnightAndAGameIsOfNowOrTheLastDays) {
  const int64_t midnight = *DayStart("2026-12-14");
  struct Case {
    const char* what;
    int64_t now;
    std::string recording;
    int status;
  };
  // The accepted ages and clock leads here pair with the refused ones in the table of refusals:
  // six days against eight, one minute against one hour.
  const Case cases[] = {
      {"tomorrow's daily at 23:30", midnight - 1800, FakeRecording(5, "2026-12-14", 1), 422},
      {"a daily at its midnight", midnight, FakeRecording(5, "2026-12-14", 2), 201},
      {"a clock a minute ahead", kNoon13, PlayedAt(FakeRecording(5, "", 3), kNoon13 + 60), 201},
      {"six days old", kNoon13, PlayedAt(FakeRecording(5, "", 4), kNoon13 - 6 * kDay), 201},
  };
  std::string secret;  // Ann's, once her first run claims the name
  for (const Case& c : cases) {
    now_ = c.now;
    const auto result = service_.Submit(c.recording, "Ann", "a", secret);
    EXPECT_EQ(result.status, c.status) << c.what << ": " << result.error;
    // The first case is refused and claims no name, so the secret is kept from whichever result
    // brings one and sent with the later runs.
    if (!result.secret.empty()) secret = result.secret;
  }
  // The same age of six days, accepted above under the fixture's options, is now over a limit of
  // five, which shows that the limit comes from the options. The recording is a new one, so it
  // cannot be answered as a duplicate.
  ServiceOptions options = Options();
  options.maxRunAgeSeconds = 5 * kDay;
  ScoreService strict(
      *store_, [this](std::string_view r) { return Verify(r); }, options);
  EXPECT_EQ(strict.Submit(PlayedAt(FakeRecording(5, "", 5), kNoon13 - 6 * kDay), "Ann", "a", secret)
                .status,
            422);
}

// With a burst of 2, the third submission from "a" is refused while "b" still has its own
// allowance. The secret goes along each time, so that the claimed name cannot be the reason for a
// refusal.
TEST_F(ScoreServiceTest, AnAddressThatSendsTooMuchIsToldToWait) {
  ServiceOptions options = Options();
  options.rates = {.submissionsPerMinute = 1, .submissionBurst = 2};
  ScoreService strict(
      *store_, [this](std::string_view r) { return Verify(r); }, options);
  const std::string secret = strict.Submit(FakeRecording(1, "", 1), "Ann", "a").secret;
  ASSERT_FALSE(secret.empty());
  EXPECT_EQ(strict.Submit(FakeRecording(1, "", 2), "Ann", "a", secret).status, 201);
  EXPECT_EQ(strict.Submit(FakeRecording(1, "", 3), "Ann", "a", secret).status, 429);
  EXPECT_EQ(strict.Submit(FakeRecording(1, "", 4), "Ann", "b", secret).status, 201);
  EXPECT_EQ(store_->Board("", 10, 0).size(), 3u);
}

// A replay may take 0.05 seconds, which is just what the address has, so the first one is let in.
// It sleeps for 0.06 and uses that up, and a refill of 0.001 seconds a minute does not restore
// enough for the second.
TEST_F(ScoreServiceTest, ReplayTimeIsLimitedPerAddress) {
  ServiceOptions options = Options();
  options.rates.replayBurstSeconds = 0.05;
  options.rates.replaySecondsPerMinute = 0.001;
  options.maxReplaySeconds = 0.05;
  ScoreService slow(
      *store_,
      [this](std::string_view recording) {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        return Verify(recording);
      },
      options);
  const auto first = slow.Submit(FakeRecording(1, "", 1), "Ann", "a");
  EXPECT_EQ(first.status, 201);
  EXPECT_EQ(slow.Submit(FakeRecording(1, "", 2), "Ann", "a", first.secret).status, 429);
  EXPECT_EQ(slow.Submit(FakeRecording(1, "", 3), "Ann", "b", first.secret).status, 201);
}

// Each replay reserves the 2 seconds it may take, so an allowance of 4 admits two of the eight
// requests. Two lanes let both of them be in the verifier at once.
TEST_F(ScoreServiceTest, RequestsAtOnceCannotOverdrawAnAddresssReplayTime) {
  ServiceOptions options = Options();
  options.rates.replayBurstSeconds = 4;
  options.rates.replaySecondsPerMinute = 0.001;
  options.maxReplaySeconds = 2;
  VerifierGate gate;
  ScoreService service(*store_, {gate.Lane(), gate.Lane()}, options);
  std::vector<std::future<SubmitResult>> sent;
  for (int i = 0; i < 8; ++i)
    sent.push_back(std::async(std::launch::async, [&, i] {
      // The lanes bypass the fixture's Verify, so the time of play is written into the recording.
      // Each request has its own name because none of them has a secret to show.
      return service.Submit(PlayedAt(FakeRecording(1, "", i), kNoon13), "Ann" + std::to_string(i),
                            "203.0.113.9");
    }));
  // Two hold the whole allowance; the rest are told to wait, while those two
  // are still replaying.
  const auto ready = [](std::future<SubmitResult>& f) {
    // A future is no longer valid after get(), and waiting on it then is undefined, so valid() is
    // asked first.
    return f.valid() && f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  };
  while (std::count_if(sent.begin(), sent.end(), ready) < 6) std::this_thread::yield();
  std::map<int, int> statuses;
  // The refusals are collected while the gate is still shut; an earlier opening could give
  // reserved time back and let more requests in.
  for (auto& f : sent)
    if (ready(f)) {
      const SubmitResult r = f.get();
      ++statuses[r.status];
      EXPECT_GE(r.retryAfter, 1);
    }
  gate.AwaitStarted(2);
  gate.Open();
  // Only the futures not yet taken above are still valid: the two that were held.
  for (auto& f : sent)
    if (f.valid()) ++statuses[f.get().status];
  EXPECT_EQ(statuses, (std::map<int, int>{{201, 2}, {429, 6}}));
}

// The network may use 3 seconds and each replay reserves 1. Six quick replays in a row pass
// because unused time comes back; three that are held at once leave nothing for a fourth address
// in 198.51.100.
TEST_F(ScoreServiceTest, ANetworkOfManyAddressesSharesOneReplayAllowance) {
  ServiceOptions options = Options();
  options.rates.blockReplayBurstSeconds = 3;
  options.rates.blockReplaySecondsPerMinute = 0.001;
  options.maxReplaySeconds = 1;
  VerifierGate gate;
  gate.Open();
  ScoreService service(*store_, gate.Lane(), options);
  // Fast replays give back most of what they reserved; a refusal costs nothing.
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(service
                  .Submit(PlayedAt(FakeRecording(1, "", i), kNoon13), "Ann" + std::to_string(i),
                          "198.51.100." + std::to_string(i))
                  .status,
              201);
  VerifierGate slow;
  // A fourth lane stays free, so the refusal below comes from the allowance and not from a lack of
  // lanes, and the other network has somewhere to run.
  ScoreService held(*store_, {slow.Lane(), slow.Lane(), slow.Lane(), slow.Lane()}, options);
  std::vector<std::future<SubmitResult>> sent;
  for (int i = 0; i < 3; ++i)
    sent.push_back(std::async(std::launch::async, [&, i] {
      return held.Submit(PlayedAt(FakeRecording(2, "", i), kNoon13), "Dee" + std::to_string(i),
                         "198.51.100." + std::to_string(i));
    }));
  // All three reservations must be in place before the next request, or it could be the one let
  // in.
  slow.AwaitStarted(3);
  const SubmitResult refused =
      held.Submit(PlayedAt(FakeRecording(2, "", 9), kNoon13), "Bo", "198.51.100.77");
  EXPECT_EQ(refused.status, 429);
  EXPECT_GE(refused.retryAfter, 1);
  auto other = std::async(std::launch::async, [&] {
    return held.Submit(PlayedAt(FakeRecording(2, "", 10), kNoon13), "Cy", "192.0.2.1");
  });
  slow.AwaitStarted(4);  // another network is not held back
  slow.Open();
  for (auto& f : sent) EXPECT_EQ(f.get().status, 201);
  EXPECT_EQ(other.get().status, 201);
}

// With one lane and no place to wait, a second request is turned away while the first replays. It
// comes from another network and gets 503, not the 429 of a sender over its own limit.
TEST_F(ScoreServiceTest, AFullQueueIsRefusedAtOnceWithATimeToRetry) {
  ServiceOptions options = Options();
  options.queue = {.waiting = 0, .perBlock = 1};
  VerifierGate gate;
  ScoreService service(*store_, gate.Lane(), options);
  auto first = std::async(std::launch::async, [&] {
    return service.Submit(PlayedAt(FakeRecording(1, "", 1), kNoon13), "Ann", "10.0.0.1");
  });
  // Makes sure the lane is taken before the second request is sent.
  gate.AwaitStarted(1);
  const SubmitResult busy =
      service.Submit(PlayedAt(FakeRecording(1, "", 2), kNoon13), "Bo", "10.9.0.1");
  EXPECT_EQ(busy.status, 503);
  EXPECT_GE(busy.retryAfter, 1);
  gate.Open();
  EXPECT_EQ(first.get().status, 201);
  // The recording and name refused before are now accepted as new, so the refusal left nothing
  // behind.
  EXPECT_EQ(service.Submit(PlayedAt(FakeRecording(1, "", 2), kNoon13), "Bo", "10.9.0.1").status,
            201);
}

}  // namespace
