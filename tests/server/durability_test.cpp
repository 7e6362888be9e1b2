// Nothing acknowledged is lost: clients submit to two server processes that
// share one database while the servers are SIGKILLed at random moments (and,
// for PostgreSQL, while the database restarts); afterwards every run a
// server acknowledged is stored with its score and ranked.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <memory>
#include <random>

#include "tests/server/fake_verifier.h"
#include "tests/server/load_client.h"
#include "tests/server/server_process.h"
#include "tests/server/store_location.h"
#include "tests/server/test_postgres.h"

namespace {

constexpr int kClients = 4, kKills = 12, kServers = 2;
constexpr size_t kEnoughRuns = 50;
constexpr auto kEnoughWithin = std::chrono::seconds(60);
// A hang guard, not a budget: the store retries for 20 s before it gives up.
constexpr auto kBackWithin = std::chrono::seconds(60);

class DurabilityTest : public testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override {
    location_ = StoreLocation::Make(GetParam());
    if (!location_) GTEST_SKIP() << "no PostgreSQL cluster (run under scripts/with-postgres)";
    for (int i = 0; i < kServers; ++i) {
      ports_.push_back(FreePort());
      Start(i);
    }
  }
  void Start(int i) {
    servers_.resize(kServers);
    servers_[i] = std::make_unique<ServerProcess>(
        ports_[i], std::vector<std::string>{"--db", location_->where, "--submissions-per-minute",
                                            "1000000", "--replay-seconds-per-minute", "1000000"});
    ASSERT_TRUE(servers_[i]->running());
  }

  std::optional<StoreLocation> location_;
  std::vector<int> ports_;
  std::vector<std::unique_ptr<ServerProcess>> servers_;
};

TEST_P(DurabilityTest, KillingServersLosesNoAcknowledgedRun) {
  LoadClients clients(ports_, kClients);
  std::mt19937 random(GetParam() == StoreKind::Sqlite ? 1 : 2);
  for (int kill = 0; kill < kKills; ++kill) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50 + random() % 250));
    const int victim = random() % kServers;
    servers_[victim]->Kill(SIGKILL);
    Start(victim);
  }
  // On a loaded machine the kills can come before many runs got through:
  // the clients go on until there are enough to prove something.
  const auto enough = std::chrono::steady_clock::now() + kEnoughWithin;
  while (clients.Acknowledged().size() <= kEnoughRuns && std::chrono::steady_clock::now() < enough)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  clients.Stop();
  const auto acknowledged = clients.Acknowledged();
  EXPECT_GT(acknowledged.size(), kEnoughRuns) << "too little got through to prove anything";
  EXPECT_EQ(clients.Refused(), 0);
  EXPECT_EQ(CheckAcknowledged(ports_[0], acknowledged), "");
}

INSTANTIATE_TEST_SUITE_P(Stores, DurabilityTest,
                         testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         [](const auto& info) { return StoreKindName(info.param); });

using PostgresRestartTest = DurabilityTest;

TEST_P(PostgresRestartTest, ServersReconnectWhenTheDatabaseRestartsUnderLoad) {
  LoadClients clients(ports_, kClients);
  for (int restart = 0; restart < 2; ++restart) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const size_t before = clients.Acknowledged().size();
    ASSERT_TRUE(RestartPostgres());
    const auto giveUp = std::chrono::steady_clock::now() + kBackWithin;
    while (clients.Acknowledged().size() < before + 20) {
      ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "no run taken after the restart";
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  clients.Stop();
  // Each server took a run of its own since.
  for (int port : ports_) {
    httplib::Client http("127.0.0.1", port);
    http.set_read_timeout(kCheckAnswerSeconds);
    const auto result = http.Post("/api/runs?name=After" + std::to_string(port),
                                  FakeRecording(7, "", port), "application/octet-stream");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 201);
  }
  EXPECT_EQ(clients.Refused(), 0);
  EXPECT_EQ(CheckAcknowledged(ports_[0], clients.Acknowledged()), "");
  EXPECT_EQ(CheckAcknowledged(ports_[1], clients.Acknowledged()), "");
}

INSTANTIATE_TEST_SUITE_P(Postgres, PostgresRestartTest, testing::Values(StoreKind::Postgres),
                         [](const auto& info) { return StoreKindName(info.param); });

}  // namespace
