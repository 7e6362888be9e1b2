// The embedded store: one SQLite file in WAL mode, each run acknowledged
// only once it is on disk (synchronous=FULL). Several processes may share
// the file; each waits its turn for the write lock.
#pragma once

#include <mutex>

#include "server/score_store.h"

struct sqlite3;
struct sqlite3_stmt;

class SqliteStore : public ScoreStore {
 public:
  explicit SqliteStore(const std::string& path);
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  bool Add(const StoredRun& run, std::string_view recording) override;
  std::optional<RankedRun> Find(std::string_view hash) override;
  std::vector<RankedRun> Board(std::string_view day, int32_t limit, int32_t offset) override;
  std::vector<std::string> Days(int32_t limit) override;
  std::optional<std::string> Recording(std::string_view hash) override;
  bool Healthy() override;

 private:
  sqlite3_stmt* Prepare(const char* sql);
  void Close();

  std::mutex mutex_;  // one connection, one statement at a time
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* find_ = nullptr;
  sqlite3_stmt* board_ = nullptr;
  sqlite3_stmt* days_ = nullptr;
  sqlite3_stmt* recording_ = nullptr;
};
