// A store made by an older server is brought up to today's tables in place,
// its runs kept; one made by a newer server is refused. Against both stores.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <pqxx/pqxx>

#include "server/score_store.h"
#include "tests/server/store_location.h"

namespace {

// As long as a real hash; the raw insert writes it and the lookup after the upgrade asks for it.
const std::string kOldRun(64, '7');

// The tables as the first servers made them (version 1: no names, no
// version kept), with one run.
void MakeFirstTables(const StoreLocation& at, StoreKind kind) {
  // Left open after the time, because the two databases write bytes differently: each branch adds
  // its own literal for 0x72 0x31, the text "r1", and closes the bracket.
  const std::string insert =
      "INSERT INTO runs (hash, name, score, stage, ticks, day, game_version, submitted_at, "
      "recording) VALUES ('" +
      kOldRun + "', 'Ann', 500, 2, 1500, '', '0.1.0', 1700000000, ";
  if (kind == StoreKind::Sqlite) {
    sqlite3* db = nullptr;
    // Make only picked the path, so this open creates the file.
    ASSERT_EQ(sqlite3_open(at.where.c_str(), &db), SQLITE_OK);
    const std::string sql =
        "CREATE TABLE runs (id INTEGER PRIMARY KEY, hash TEXT NOT NULL UNIQUE, name TEXT NOT NULL,"
        " score INTEGER NOT NULL, stage INTEGER NOT NULL, ticks INTEGER NOT NULL,"
        " day TEXT NOT NULL, game_version TEXT NOT NULL, submitted_at INTEGER NOT NULL,"
        " recording BLOB NOT NULL);"
        "CREATE INDEX runs_board ON runs (day, score DESC, id);" +
        insert + "x'7231');";
    // One call runs all three statements. None of them sets user_version, so it stays at SQLite's
    // default of 0, as in a store that keeps no version.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    return;
  }
  pqxx::connection connection(at.where);
  pqxx::work tx(connection);
  tx.exec(
      "CREATE TABLE runs (id BIGSERIAL PRIMARY KEY, hash TEXT NOT NULL UNIQUE, name TEXT NOT NULL,"
      " score BIGINT NOT NULL, stage INTEGER NOT NULL, ticks BIGINT NOT NULL,"
      " day TEXT NOT NULL, game_version TEXT NOT NULL, submitted_at BIGINT NOT NULL,"
      " recording BYTEA NOT NULL)");
  tx.exec("CREATE INDEX runs_board ON runs (day, score DESC, id)");
  tx.exec(insert + "decode('7231', 'hex'))");
  // Without the commit, pqxx rolls the tables back when tx goes out of scope.
  tx.commit();
}

// Reads the version over a connection of its own: from the file's user_version for SQLite, from
// the schema_version table for PostgreSQL. It gives -1 when SQLite returns no row.
int SchemaVersion(const StoreLocation& at, StoreKind kind) {
  if (kind == StoreKind::Sqlite) {
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    sqlite3_open(at.where.c_str(), &db);
    sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr);
    const int version =
        sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return version;
  }
  pqxx::connection connection(at.where);
  pqxx::work tx(connection);
  return tx.exec("SELECT max(version) FROM schema_version")[0][0].as<int>();
}

void SetSchemaVersion(const StoreLocation& at, StoreKind kind, int version) {
  const std::string value = std::to_string(version);
  if (kind == StoreKind::Sqlite) {
    sqlite3* db = nullptr;
    sqlite3_open(at.where.c_str(), &db);
    sqlite3_exec(db, ("PRAGMA user_version = " + value).c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return;
  }
  pqxx::connection connection(at.where);
  pqxx::work tx(connection);
  // With no WHERE this changes each row, so the max that SchemaVersion reads is the new value.
  tx.exec("UPDATE schema_version SET version = " + value);
  tx.commit();
}

// Has no SetUp that opens a store: the old tables must be in place before OpenScoreStore first
// sees the location.
class StoreUpgradeTest : public testing::TestWithParam<StoreKind> {};

TEST_P(StoreUpgradeTest, AnOlderStoreIsUpgradedInPlaceAndANewerOneRefused) {
  const auto location = StoreLocation::Make(GetParam());
  if (!location) GTEST_SKIP() << "no PostgreSQL cluster (run under scripts/with-postgres)";
  MakeFirstTables(*location, GetParam());
  {
    // The block closes this store before the version is read and the location is opened again.
    const auto store = OpenScoreStore(location->where);
    const auto old = store->Find(kOldRun);
    ASSERT_TRUE(old);
    EXPECT_EQ(old->run.name, "Ann");
    EXPECT_EQ(old->run.score, 500);
    EXPECT_EQ(store->Recording(kOldRun), "r1");
    // The players' table that version 2 adds is there and works.
    const NameClaim claim{"ann-skeleton", "Ann", "ann", std::string(64, 'a'), 1700000000};
    EXPECT_TRUE(store->Claim(claim));
    EXPECT_EQ(store->FindClaim("ann-skeleton")->name, "Ann");
  }
  EXPECT_EQ(SchemaVersion(*location, GetParam()), 2);
  OpenScoreStore(location->where);  // an up-to-date store opens as it is
  EXPECT_EQ(SchemaVersion(*location, GetParam()), 2);

  // One above the 2 that the upgrade left, so the store looks like a newer server's. Opening it
  // must throw, not go on with tables it does not know.
  SetSchemaVersion(*location, GetParam(), 3);
  EXPECT_THROW(OpenScoreStore(location->where), StoreUnavailable);
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreUpgradeTest,
                         testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         [](const auto& info) { return StoreKindName(info.param); });

}  // namespace
