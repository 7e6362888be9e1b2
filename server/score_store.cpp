/*
 * Chooses the store by the prefix of `where`, and makes every standard exception from opening
 * PostgreSQL reach the caller as StoreUnavailable.
 */
#include "server/score_store.h"

#include "server/postgres_store.h"
#include "server/server_log.h"
#include "server/sqlite_store.h"

std::unique_ptr<ScoreStore> OpenScoreStore(const std::string& where) {
  if (where.starts_with("postgresql://") || where.starts_with("postgres://")) {
    try {
      return std::make_unique<PostgresStore>(where);
    } catch (const StoreUnavailable&) {
      // Already the right type: the handler below would also match it and log it through
      // FailStore.
      throw;
    } catch (const std::exception& e) {
      FailStore(e.what());
    }
  }
  return std::make_unique<SqliteStore>(where);
}

void FailStore(const std::string& what) {
  LogLine("store error: " + what);
  throw StoreUnavailable(what);
}
