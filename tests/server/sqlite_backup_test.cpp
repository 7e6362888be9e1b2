// quenk-server backup: a copy of a SQLite store taken while a writer goes on
// is whole (every run in it complete, the file sound), restores into a store
// that serves and takes runs, and never replaces a file.
#include "server/sqlite_backup.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "server/score_store.h"
#include "tests/server/store_location.h"

namespace {

constexpr int kRunsBefore = 200;

std::string Hash(int n) {
  const std::string digits = std::to_string(n);
  return std::string(64 - digits.size(), '0') + digits;
}

StoredRun MakeRun(int n) {
  return {Hash(n), "Ann", n, 2, n * 3, "", "0.1.0", 1700000000};
}

std::string RecordingOf(int n) {
  return "recording " + std::to_string(n) + std::string(n % 500, 'x');
}

std::string IntegrityOf(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_stmt* statement = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr);
  std::string result = sqlite3_step(statement) == SQLITE_ROW
                           ? reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))
                           : "no answer";
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return result;
}

TEST(SqliteBackupTest, ACopyTakenWhileRunsAreAddedIsWholeAndRestores) {
  const auto location = StoreLocation::Make(StoreKind::Sqlite);
  const auto store = OpenScoreStore(location->where);
  for (int n = 1; n <= kRunsBefore; ++n) store->Add(MakeRun(n), RecordingOf(n));
  std::atomic<bool> stop{false};
  std::atomic<int> added{kRunsBefore};
  std::thread writer([&] {
    // Another connection, as another server would write.
    const auto other = OpenScoreStore(location->where);
    for (int n = kRunsBefore + 1; !stop; ++n) {
      other->Add(MakeRun(n), RecordingOf(n));
      added = n;
    }
  });
  const std::string copy = location->folder + "/copy.sqlite";
  const std::string error = BackupSqliteStore(location->where, copy);
  stop = true;
  writer.join();
  ASSERT_EQ(error, "");
  EXPECT_EQ(IntegrityOf(copy), "ok");

  // Restored: the copy opened as a store holds every run it had, whole.
  const auto restored = OpenScoreStore(copy);
  const auto board = restored->Board("", 100000, 0);
  EXPECT_GE(board.size(), size_t(kRunsBefore));
  EXPECT_LE(board.size(), size_t(added));
  for (const RankedRun& run : board)
    EXPECT_EQ(restored->Recording(run.run.hash), RecordingOf(int(run.run.score)));
  EXPECT_TRUE(restored->Add(MakeRun(added + 1), RecordingOf(added + 1)));
}

TEST(SqliteBackupTest, NeverReplacesAFileNorCopiesPostgres) {
  const auto location = StoreLocation::Make(StoreKind::Sqlite);
  OpenScoreStore(location->where)->Add(MakeRun(1), RecordingOf(1));
  const std::string there = location->folder + "/there.sqlite";
  std::ofstream(there) << "keep me";
  EXPECT_NE(BackupSqliteStore(location->where, there), "");
  std::string kept;
  std::getline(std::ifstream(there), kept);
  EXPECT_EQ(kept, "keep me");
  EXPECT_NE(BackupSqliteStore("postgresql://quenk@127.0.0.1/quenk", location->folder + "/pg"), "");
  EXPECT_NE(BackupSqliteStore(location->folder + "/missing.sqlite", location->folder + "/m"), "");
}

}  // namespace
