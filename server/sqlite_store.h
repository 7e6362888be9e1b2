// The embedded store: one SQLite file in WAL mode, each run acknowledged
// only once it is on disk (synchronous=FULL). Several processes may share
// the file; each waits its turn for the write lock. A file deleted or
// replaced under the running server makes it refuse to store (a run kept in
// a file nobody can open again would be lost at the next start).
#pragma once

#include <sys/types.h>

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
  std::optional<NameClaim> FindClaim(std::string_view skeleton) override;
  bool Claim(const NameClaim& claim) override;
  ClaimedAdd AddClaiming(const NameClaim& claim, const StoredRun& run,
                         std::string_view recording) override;
  std::vector<RankedRun> PlayerBests(std::string_view name, int32_t limit) override;
  std::vector<RankedRun> PlayerRuns(std::string_view name, int32_t limit) override;
  std::vector<std::string> FindNames(std::string_view prefix, int32_t limit) override;
  std::string Healthy() override;

 private:
  sqlite3_stmt* Prepare(const char* sql);
  int SchemaVersion();
  void Upgrade(const std::string& path);
  void Close();
  // With `mutex_` held.
  bool Insert(const StoredRun& run, std::string_view recording);
  std::optional<NameClaim> FindClaimLocked(std::string_view skeleton);
  bool ClaimLocked(const NameClaim& claim);
  std::vector<RankedRun> RankedRuns(sqlite3_stmt* statement, std::string_view name, int32_t limit);
  // Empty when the path still names the file opened, else why not.
  std::string SameFile() const;
  // Empty when the file and its folder can be written with room left, else why not.
  std::string Writable() const;

  std::mutex mutex_;  // one connection, one statement at a time
  std::string path_;  // absolute; empty for a database in memory
  dev_t device_ = 0;  // the opened file's identity
  ino_t inode_ = 0;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* find_ = nullptr;
  sqlite3_stmt* board_ = nullptr;
  sqlite3_stmt* days_ = nullptr;
  sqlite3_stmt* recording_ = nullptr;
  sqlite3_stmt* claim_ = nullptr;
  sqlite3_stmt* findClaim_ = nullptr;
  sqlite3_stmt* findNames_ = nullptr;
  sqlite3_stmt* playerBests_ = nullptr;
  sqlite3_stmt* playerRuns_ = nullptr;
};
