// Names that belong to their players, through the score service with the
// stand-in verifier, against both stores: SQLite in a temporary file and a
// fresh database of the throwaway PostgreSQL cluster (skipped without one).
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <regex>
#include <thread>

#include "server/score_service.h"
#include "tests/server/fake_verifier.h"
#include "tests/server/store_location.h"

namespace {

constexpr int64_t kNoon13 = 1797163200;  // 2026-12-13 12:00:00 UTC

// The stand-in's verdict for a game just played, by this test's clock.
RunVerdict VerifyAtNoon(std::string_view recording) {
  RunVerdict verdict = FakeVerify(recording);
  // The verdict's time is set to the same instant as the service's clock in Options(), so the
  // outcome does not depend on the day the test runs.
  verdict.playedAt = kNoon13;
  return verdict;
}

ServiceOptions Options() {
  ServiceOptions options;
  options.gameVersion = kFakeGameVersion;
  options.now = [] { return kNoon13; };
  // Far more than these few runs spend, so a refusal here comes from the name and not from the
  // rate limits.
  options.rates = {1000, 1000, 1000, 1000};
  return options;
}

class NameClaimTest : public testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override {
    location_ = StoreLocation::Make(GetParam());
    // The skip returns from SetUp and the test body does not run, so no test meets a null store_
    // or service_.
    if (!location_) GTEST_SKIP() << "no PostgreSQL cluster (run under scripts/with-postgres)";
    store_ = OpenScoreStore(location_->where);
    service_ = std::make_unique<ScoreService>(
        *store_,
        [this](std::string_view recording) {
          // Counts the calls of the verifier, which lets a test tell a refusal made before the
          // replay from one made after it.
          ++replays_;
          return VerifyAtNoon(recording);
        },
        Options());
  }
  // The nonce decides the whole recording: the same nonce sends the same game again, a new one
  // sends a new game.
  SubmitResult Send(int64_t nonce, const std::string& name, const std::string& secret = "") {
    return service_->Submit(FakeRecording(100 + nonce, "", nonce), name, "a", secret);
  }

  // Members are destroyed in reverse order, so the service goes before the store it was given, and
  // the store before its location.
  std::optional<StoreLocation> location_;
  std::unique_ptr<ScoreStore> store_;
  std::unique_ptr<ScoreService> service_;
  std::atomic<int> replays_{0};
};

TEST_P(NameClaimTest, TheFirstRunClaimsTheNameAndOnlyItsSecretSendsUnderItOrALookAlike) {
  const SubmitResult first = Send(1, "Alice");
  ASSERT_EQ(first.status, 201) << first.error;
  EXPECT_TRUE(std::regex_match(first.secret, std::regex("[A-Za-z0-9_-]{43}"))) << first.secret;
  const std::string bobs = Send(2, "Bob").secret;
  ASSERT_FALSE(bobs.empty());
  EXPECT_NE(bobs, first.secret);

  struct Intruder {
    const char* what;
    std::string name, secret;
  } intruders[] = {
      {"no secret", "Alice", ""},
      {"another player's secret", "Alice", bobs},
      {"a made-up secret", "Alice", std::string(43, 'A')},
      {"capital I for l", "AIice", ""},
      {"digit one for l", "A1ice", ""},
      {"full-width letters", "\xef\xbc\xa1\xef\xbd\x8c\xef\xbd\x89\xef\xbd\x83\xef\xbd\x85", ""},
  };
  // Taken after the two claims, so that the count must stay still through all the refusals below.
  const int replays = replays_;
  for (const Intruder& i : intruders) {
    // Nonce 10 is never accepted, so each intruder brings a game that is not stored yet. The
    // made-up secret has the right length and alphabet, which leaves only its value to be wrong.
    const SubmitResult result = Send(10, i.name, i.secret);
    EXPECT_EQ(result.status, 403) << i.what;
    EXPECT_NE(result.error.find("another player"), std::string::npos) << i.what << result.error;
    EXPECT_TRUE(result.secret.empty() && !result.run) << i.what;
  }
  EXPECT_NE(Send(10, "Alice").error.find("lost secret"), std::string::npos);
  // Already stored, the same game is still not another's to file under the name.
  EXPECT_EQ(service_->Submit(FakeRecording(101, "", 1), "AIice", "a").status, 403);
  EXPECT_EQ(replays_, replays) << "refused before the replay";

  const SubmitResult again = Send(3, "Alice", first.secret);
  EXPECT_EQ(again.status, 201) << again.error;
  EXPECT_TRUE(again.secret.empty()) << "only the claiming answer holds a secret";
  const SubmitResult lookAlike = Send(4, "AIice", first.secret);
  ASSERT_EQ(lookAlike.status, 201) << lookAlike.error;
  EXPECT_EQ(lookAlike.run->run.name, "Alice") << "kept as the name was claimed";
  // A new store connection (another server) knows the claim too.
  const auto otherStore = OpenScoreStore(location_->where);
  // This service shares no memory with the first, so it can learn of the claim only from the
  // database.
  ScoreService other(*otherStore, VerifyAtNoon, Options());
  EXPECT_EQ(other.Submit(FakeRecording(5, "", 5), "Alice", "b").status, 403);
  // Nonces 1, 3 and 4 are Alice's, the last one sent under the look-alike. Bob's nonce 2 makes
  // four on the board, so the refused runs left nothing behind.
  EXPECT_EQ(store_->PlayerRuns("Alice", 10).size(), 3u);
  EXPECT_EQ(store_->Board("", 10, 0).size(), 4u);
}

TEST_P(NameClaimTest, AGameAlreadyStoredClaimsAFreeNameForItsSender) {
  ASSERT_EQ(Send(1, "Ann").status, 201);
  // The same recording as Ann's: the answer is 200 instead of 201 and the run stays hers, yet the
  // name Cy is now claimed and its secret handed out.
  const SubmitResult copy = Send(1, "Cy");
  EXPECT_EQ(copy.status, 200);
  EXPECT_EQ(copy.run->run.name, "Ann");
  EXPECT_FALSE(copy.secret.empty());
  // Refused, so nonce 2 is not stored and the next line can still get a 201 for it.
  EXPECT_EQ(Send(2, "Cy").status, 403);
  EXPECT_EQ(Send(2, "Cy", copy.secret).status, 201);
}

// Every racer passes the check of the name before any has claimed it: the
// verifier holds each until all are there.
TEST_P(NameClaimTest, TwoFirstRunsAtOnceUnderOneNameOneWins) {
  constexpr int kRacers = 4;
  // The latch opens only after four arrivals. A racer refused before its replay would never
  // arrive, and the others would wait forever.
  std::latch together(kRacers);
  std::vector<std::unique_ptr<ScoreStore>> stores;
  std::vector<std::unique_ptr<ScoreService>> services;
  for (int i = 0; i < kRacers; ++i) {
    // Each racer has its own store and service, so nothing in the process orders them and the
    // database has to decide the winner.
    stores.push_back(OpenScoreStore(location_->where));
    services.push_back(std::make_unique<ScoreService>(
        *stores.back(),
        [&](std::string_view recording) {
          together.arrive_and_wait();
          return VerifyAtNoon(recording);
        },
        Options()));
  }
  // Sized beforehand: each thread writes its own element without a lock, so the vector must not
  // grow while they run. The recordings differ too, so no racer is answered as a copy of another's
  // game.
  std::vector<SubmitResult> results(kRacers);
  std::vector<std::thread> threads;
  for (int i = 0; i < kRacers; ++i)
    threads.emplace_back(
        [&, i] { results[i] = services[i]->Submit(FakeRecording(i + 1, "", i), "Zed", "a"); });
  for (auto& thread : threads) thread.join();
  int won = 0;
  for (const SubmitResult& result : results) {
    won += result.status == 201 && !result.secret.empty();
    EXPECT_TRUE(result.status == 201 || result.status == 403) << result.status << result.error;
  }
  EXPECT_EQ(won, 1);
  EXPECT_EQ(store_->PlayerRuns("Zed", 10).size(), 1u) << "the losers kept nothing";
}

INSTANTIATE_TEST_SUITE_P(Stores, NameClaimTest,
                         testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         [](const auto& info) { return StoreKindName(info.param); });

}  // namespace
