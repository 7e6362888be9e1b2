// The store for more than one machine: PostgreSQL through libpqxx. Several
// servers share one database; a commit is durable when it returns. When the
// connection breaks (a restart, a fail-over) the store connects again and
// repeats the call, for a bounded time, before it reports the store down.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

#include "server/score_store.h"

namespace pqxx {
class transaction_base;
}

class PostgresStore : public ScoreStore {
 public:
  explicit PostgresStore(std::string url,
                         std::chrono::milliseconds reconnectFor = std::chrono::seconds(20));
  ~PostgresStore() override;

  bool Add(const StoredRun& run, std::string_view recording) override;
  std::optional<RankedRun> Find(std::string_view hash) override;
  std::vector<RankedRun> Board(std::string_view day, int32_t limit, int32_t offset) override;
  std::vector<std::string> Days(int32_t limit) override;
  std::optional<std::string> Recording(std::string_view hash) override;
  bool Healthy() override;

 private:
  void Connect();
  // Runs `work` in a transaction, connecting again after a broken connection.
  void Transact(const std::function<void(pqxx::transaction_base&)>& work);

  std::string url_;
  std::chrono::milliseconds reconnectFor_;
  std::mutex mutex_;  // one connection, one transaction at a time
  struct Connection;  // libpqxx's, kept out of this header
  std::unique_ptr<Connection> connection_;
};
