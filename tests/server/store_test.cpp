// The same tests against both stores: SQLite in a temporary file, and a
// fresh database of the throwaway PostgreSQL cluster (skipped without one).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <tuple>

#include "server/score_store.h"
#include "tests/server/store_location.h"

namespace {

// Stage, version and time are fixed and ticks are three times the score, so a test can work out
// each field from what it passed in: score 1234 gives 3702 ticks.
StoredRun MakeRun(const std::string& hash, int64_t score, const std::string& day = "",
                  const std::string& name = "Ann") {
  return {hash, name, score, 2, score * 3, day, "0.1.0", 1700000000};
}

// Pads the decimal number with zeros to the 64 characters of a hash, so different numbers give
// different hashes: 7 becomes 63 zeros and a 7.
std::string Hash(int n) {
  std::string hex = std::to_string(n);
  return std::string(64 - hex.size(), '0') + hex;
}

// Runs each test on a fresh store of the kind given as its parameter. location_ is declared before
// store_, so the store is closed before its folder is removed.
class StoreTest : public testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override {
    location_ = StoreLocation::Make(GetParam());
    // A skip in SetUp keeps the test body from running, so no test meets the null store_.
    if (!location_) GTEST_SKIP() << "no PostgreSQL cluster (run under scripts/with-postgres)";
    store_ = OpenScoreStore(location_->where);
  }
  // A second store on the same place while store_ stays open: what it sees must have come through
  // the database, not through store_'s memory.
  std::unique_ptr<ScoreStore> Reopen() { return OpenScoreStore(location_->where); }

  std::optional<StoreLocation> location_;
  std::unique_ptr<ScoreStore> store_;
};

TEST_P(StoreTest, RanksEachBoardByScoreThenByWhoCameFirst) {
  ASSERT_TRUE(store_->Add(MakeRun(Hash(1), 500), "r1"));
  ASSERT_TRUE(store_->Add(MakeRun(Hash(2), 900), "r2"));
  ASSERT_TRUE(store_->Add(MakeRun(Hash(3), 500), "r3"));
  ASSERT_TRUE(store_->Add(MakeRun(Hash(4), 9999, "2026-12-13"), "r4"));  // another board

  const auto board = store_->Board("", 10, 0);
  ASSERT_EQ(board.size(), 3u);
  EXPECT_EQ(board[0].run.hash, Hash(2));
  EXPECT_EQ(board[1].run.hash, Hash(1));  // the same score, earlier
  EXPECT_EQ(board[2].run.hash, Hash(3));
  for (size_t i = 0; i < board.size(); ++i) {
    EXPECT_EQ(board[i].rank, int64_t(i + 1));
    // Find works out a rank for a single run, and it must agree with the place Board gives that
    // run.
    EXPECT_EQ(store_->Find(board[i].run.hash)->rank, board[i].rank);
  }
  // Ranks are counted within one day's board, so the 9999 here is first on its own and pushes
  // nobody down on the board of the empty day.
  EXPECT_EQ(store_->Find(Hash(4))->rank, 1);
  // Two rows after skipping one: ranks count from the top of the whole board, so the page starts
  // at 2, not 1.
  const auto page = store_->Board("", 2, 1);
  ASSERT_EQ(page.size(), 2u);
  EXPECT_EQ(page[0].rank, 2);
  EXPECT_EQ(page[0].run.hash, Hash(1));
}

TEST_P(StoreTest, KeepsEveryFieldAndTheRecordingByteForByte) {
  // The length is given because the text starts with a zero byte, where a plain C string would
  // end. The quotes, line ends and the byte 0xff catch a store that treats the recording as text.
  const std::string recording("\0\x01\xff rec\n\r'\";--", 14);
  const StoredRun run = MakeRun(Hash(7), 1234, "2026-12-13", "Zoë'); DROP TABLE runs;--");
  ASSERT_TRUE(store_->Add(run, recording));
  const auto found = Reopen()->Find(Hash(7));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->run.name, run.name);
  EXPECT_EQ(found->run.score, 1234);
  EXPECT_EQ(found->run.stage, 2);
  EXPECT_EQ(found->run.ticks, 1234 * 3);
  EXPECT_EQ(found->run.day, "2026-12-13");
  EXPECT_EQ(found->run.gameVersion, "0.1.0");
  EXPECT_EQ(found->run.submittedAt, 1700000000);
  EXPECT_EQ(store_->Recording(Hash(7)), recording);
  EXPECT_FALSE(store_->Find(Hash(8)));
  EXPECT_FALSE(store_->Recording(Hash(8)));
}

TEST_P(StoreTest, TheSameRunTwiceCountsOnceAndKeepsItsFirstName) {
  ASSERT_TRUE(store_->Add(MakeRun(Hash(1), 500, "", "First"), "r"));
  EXPECT_FALSE(store_->Add(MakeRun(Hash(1), 500, "", "Second"), "r"));
  // The repeat is refused through another connection too, so the rule has to hold in the database
  // itself.
  EXPECT_FALSE(Reopen()->Add(MakeRun(Hash(1), 500, "", "Third"), "r"));
  const auto board = store_->Board("", 10, 0);
  ASSERT_EQ(board.size(), 1u);
  EXPECT_EQ(board[0].run.name, "First");
}

TEST_P(StoreTest, ListsTheDaysThatHaveATableLatestFirst) {
  store_->Add(MakeRun(Hash(1), 1, "2026-12-11"), "a");
  store_->Add(MakeRun(Hash(2), 1, "2026-12-13"), "b");
  store_->Add(MakeRun(Hash(3), 1, "2026-12-11"), "c");
  store_->Add(MakeRun(Hash(4), 1, ""), "d");
  // Two runs on 2026-12-11 make one entry, and the run with an empty day makes none.
  EXPECT_EQ(store_->Days(10), (std::vector<std::string>{"2026-12-13", "2026-12-11"}));
  EXPECT_EQ(store_->Days(1), (std::vector<std::string>{"2026-12-13"}));
  EXPECT_EQ(store_->Healthy(), "");
}

// Two connections stand for two server processes sharing one database; each
// adds from several threads, some of the runs on both.
TEST_P(StoreTest, ConcurrentWritersLoseNothingAndCountNothingTwice) {
  auto other = Reopen();
  constexpr int kThreads = 4, kEach = 40;
  std::vector<std::thread> threads;
  std::atomic<int> added{0};
  for (int t = 0; t < kThreads; ++t) {
    // Threads 0 and 2 write through store_, 1 and 3 through other, so each store also serves two
    // threads at once.
    ScoreStore* store = t % 2 ? other.get() : store_.get();
    // store and t are captured by value, since both change with the next turn of the loop while
    // the thread is running.
    threads.emplace_back([&, store, t] {
      for (int i = 0; i < kEach; ++i) {
        // Threads 0 and 1 both add runs 0 to 39, threads 2 and 3 both add 40 to 79. Each run is
        // thus tried once on each connection, and just one of the two Adds may return true.
        const int n = (t / 2) * kEach + i;  // threads 0,1 and 2,3 share their runs
        if (store->Add(MakeRun(Hash(n), n % 17), "r" + std::to_string(n))) ++added;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // 4 / 2 * 40 = 80 different runs out of 160 tries. The board is asked for 100, so that a run
  // stored twice would show.
  EXPECT_EQ(added.load(), kThreads / 2 * kEach);
  const auto board = store_->Board("", 100, 0);
  ASSERT_EQ(board.size(), size_t(kThreads / 2 * kEach));
  for (size_t i = 1; i < board.size(); ++i) EXPECT_GE(board[i - 1].run.score, board[i].run.score);
}

// The name and search key follow from the skeleton: "k1" gives "Name k1" and "name k1".
NameClaim MakeClaim(const std::string& skeleton, const std::string& secretHash) {
  return {skeleton, "Name " + skeleton, "name " + skeleton, secretHash, 1700000000};
}

TEST_P(StoreTest, ANameIsClaimedOnceAndTheClaimNeverChangesHands) {
  EXPECT_FALSE(store_->FindClaim("k1"));
  EXPECT_TRUE(store_->Claim(MakeClaim("k1", "hash-a")));
  EXPECT_TRUE(store_->Claim(MakeClaim("k1", "hash-a"))) << "the same claim, repeated";
  EXPECT_FALSE(Reopen()->Claim(MakeClaim("k1", "hash-b")));
  const auto claim = Reopen()->FindClaim("k1");
  ASSERT_TRUE(claim);
  EXPECT_EQ(claim->name, "Name k1");
  EXPECT_EQ(claim->searchKey, "name k1");
  EXPECT_EQ(claim->secretHash, "hash-a");
  EXPECT_EQ(claim->claimedAt, 1700000000);

  // The claim and the run stand or fall together. k1 belongs to hash-a, so hash-b gets neither;
  // the same run then goes in under k2, which that call claims as well.
  EXPECT_EQ(store_->AddClaiming(MakeClaim("k1", "hash-b"), MakeRun(Hash(1), 5), "r1"),
            ClaimedAdd::NameTaken);
  EXPECT_FALSE(store_->Find(Hash(1))) << "a run under a taken name is not kept";
  EXPECT_EQ(store_->AddClaiming(MakeClaim("k2", "hash-b"), MakeRun(Hash(1), 5), "r1"),
            ClaimedAdd::Added);
  EXPECT_EQ(store_->AddClaiming(MakeClaim("k2", "hash-b"), MakeRun(Hash(1), 5), "r1"),
            ClaimedAdd::AlreadyThere);
  EXPECT_EQ(store_->FindClaim("k2")->secretHash, "hash-b");
}

TEST_P(StoreTest, APlayersBestOnEachTableAndLastRunsAreFoundByName) {
  store_->Add(MakeRun(Hash(1), 300, "", "Ann"), "a");
  store_->Add(MakeRun(Hash(2), 900, "", "Bob"), "b");
  store_->Add(MakeRun(Hash(3), 500, "", "Ann"), "c");
  store_->Add(MakeRun(Hash(4), 40, "2026-12-11", "Ann"), "d");
  store_->Add(MakeRun(Hash(5), 70, "2026-12-11", "Ann"), "e");
  store_->Add(MakeRun(Hash(6), 10, "2026-12-13", "Ann"), "f");
  store_->Add(MakeRun(Hash(7), 99, "2026-12-13", "Bob"), "g");

  // Ann's 500 is behind Bob's 900, her 10 behind his 99, and her 70 leads its day. The table of
  // the empty day comes first, then the days, latest first.
  const auto bests = store_->PlayerBests("Ann", 10);
  std::vector<std::tuple<std::string, std::string, int64_t>> seen;  // day, run, rank
  for (const RankedRun& best : bests) seen.emplace_back(best.run.day, best.run.hash, best.rank);
  EXPECT_EQ(seen, (decltype(seen){
                      {"", Hash(3), 2}, {"2026-12-13", Hash(6), 2}, {"2026-12-11", Hash(5), 1}}));
  EXPECT_EQ(store_->PlayerBests("Ann", 1).size(), 1u);

  // Newest first by order of adding: runs 6, 5 and 4, with Bob's later run 7 left out. Run 4 ranks
  // second because Ann's own 70 beats its 40.
  const auto last = store_->PlayerRuns("Ann", 3);
  ASSERT_EQ(last.size(), 3u);
  EXPECT_EQ(last[0].run.hash, Hash(6));
  EXPECT_EQ(last[0].rank, 2);
  EXPECT_EQ(last[2].run.hash, Hash(4));
  EXPECT_EQ(last[2].rank, 2);
  // Runs are matched by the exact name, so a different case finds nothing.
  EXPECT_TRUE(store_->PlayerRuns("ann", 10).empty());
}

TEST_P(StoreTest, ClaimedNamesAreFoundByTheStartOfTheirSearchKey) {
  for (const char* key : {"annette", "ann", "bob", "zoë", "an%", "a_n"})
    ASSERT_TRUE(
        store_->Claim({std::string("skeleton ") + key, std::string("Name ") + key, key, "h", 1}));
  EXPECT_EQ(store_->FindNames("ann", 10), (std::vector<std::string>{"Name ann", "Name annette"}));
  // Three keys start with "an" (annette, ann and an%), so the limit of 2 is what cuts the list.
  EXPECT_EQ(store_->FindNames("an", 2).size(), 2u);
  EXPECT_EQ(store_->FindNames("zo\xc3\xab", 10), std::vector<std::string>{"Name zoë"});
  // '%' and '_' must count as plain characters. Taken as LIKE wildcards, "an%" would find ann and
  // annette as well.
  EXPECT_EQ(store_->FindNames("an%", 10), std::vector<std::string>{"Name an%"});
  EXPECT_EQ(store_->FindNames("a_", 10), std::vector<std::string>{"Name a_n"});
  EXPECT_TRUE(store_->FindNames("x", 10).empty());
  // Every key starts with the empty text, so all six names come back.
  EXPECT_EQ(store_->FindNames("", 10).size(), 6u);
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         [](const auto& info) { return StoreKindName(info.param); });

TEST(SqliteStoreTest, AFileThatIsNotADatabaseIsRefusedPlainly) {
  auto location = StoreLocation::Make(StoreKind::Sqlite);
  { std::ofstream(location->where) << "this is not a database, but it is long enough to look"; }
  EXPECT_THROW(OpenScoreStore(location->where), StoreUnavailable);
}

// A run kept in a file nobody can open again is lost at the next start: the
// store refuses it rather than acknowledge it.
TEST(SqliteStoreTest, AFileDeletedOrReplacedUnderTheStoreIsUnhealthyAndStoresNothing) {
  const struct {
    const char* name;
    void (*change)(const std::string& path);
  } cases[] = {
      {"deleted", [](const std::string& path) { std::filesystem::remove(path); }},
      {"replaced",
       [](const std::string& path) {
         // The copy has the same bytes but is another file. After the rename the path exists and
         // reads well, while the store still holds the old file open, so checking that the path
         // exists would not be enough.
         std::filesystem::copy_file(path, path + ".new");
         std::filesystem::rename(path + ".new", path);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto location = StoreLocation::Make(StoreKind::Sqlite);
    auto store = OpenScoreStore(location->where);
    ASSERT_TRUE(store->Add(MakeRun(Hash(1), 10), "r1"));
    EXPECT_EQ(store->Healthy(), "");
    c.change(location->where);
    EXPECT_NE(store->Healthy().find(location->where), std::string::npos) << store->Healthy();
    // It has to throw: a false from Add means the run is already there, which would tell the
    // caller that it is kept.
    EXPECT_THROW(store->Add(MakeRun(Hash(2), 20), "r2"), StoreUnavailable);
  }
}

}  // namespace
