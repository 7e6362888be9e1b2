// The store for more than one machine: PostgreSQL through libpqxx. Several
// servers share one database; a commit is durable when it returns. When the
// connection breaks (a restart, a fail-over) the store connects again and
// repeats the call, for a bounded time, before it reports the store down.
// A database that does not answer never holds a request longer than its
// time-outs: connecting, and each call, are bounded by the clock.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "server/score_store.h"
#include "server/socket_watchdog.h"

namespace pqxx {
class transaction_base;
}

class PostgresStore : public ScoreStore {
 public:
  explicit PostgresStore(std::string url, size_t connections = 4,
                         std::chrono::milliseconds reconnectFor = std::chrono::seconds(20));
  ~PostgresStore() override;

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
  struct Connection;  // libpqxx's, kept out of this header
  std::unique_ptr<Connection> Connect();
  // Runs `work` in a transaction on a free connection of the pool,
  // connecting again after a broken connection for up to `patience`.
  void Transact(const std::function<void(pqxx::transaction_base&)>& work,
                std::chrono::milliseconds patience);
  void Transact(const std::function<void(pqxx::transaction_base&)>& work) {
    Transact(work, reconnectFor_);
  }
  std::vector<RankedRun> RankedRuns(const char* statement, std::string_view name, int32_t limit);
  size_t Acquire(std::chrono::steady_clock::time_point deadline);
  void Release(size_t slot);

  std::string url_;
  std::chrono::milliseconds reconnectFor_;
  std::mutex mutex_;  // guards `busy_`; each connection serves one call at a time
  std::condition_variable freed_;
  std::vector<bool> busy_;
  std::vector<std::unique_ptr<Connection>> connections_;
  SocketWatchdog watchdog_;
};
