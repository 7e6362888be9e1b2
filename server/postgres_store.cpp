#include "server/postgres_store.h"

#include <pqxx/pqxx>
#include <thread>

#include "server/player_sql.h"
#include "server/store_sql.h"

namespace {

// Concurrent servers creating the table at once would collide in the
// catalogue: the first takes this lock, the others then find the table.
constexpr const char* kSchema =
    "SELECT pg_advisory_xact_lock(7370616);"
    "CREATE TABLE IF NOT EXISTS runs ("
    " id BIGSERIAL PRIMARY KEY, hash TEXT NOT NULL UNIQUE, name TEXT NOT NULL,"
    " score BIGINT NOT NULL, stage INTEGER NOT NULL, ticks BIGINT NOT NULL,"
    " day TEXT NOT NULL, game_version TEXT NOT NULL, submitted_at BIGINT NOT NULL,"
    " recording BYTEA NOT NULL);";

// A database that does not answer in these times is reported down: at
// start-up, and to a request as 503, rather than waited for.
// The tables' version, kept in a table of its own; a database made before
// versions were kept has none and holds version 1's tables, or none.
constexpr const char* kVersionTable =
    "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)";

// Brings the tables up to this server's version, under the lock above.
void Upgrade(pqxx::transaction_base& tx) {
  tx.exec(kSchema);
  tx.exec(kVersionTable);
  const pqxx::result r = tx.exec("SELECT max(version) FROM schema_version");
  const int version = r[0][0].is_null() ? 1 : r[0][0].as<int>();
  if (version > store_sql::kSchemaVersion)
    FailStore("PostgreSQL: the tables are of version " + std::to_string(version) +
              ", newer than this server's " + std::to_string(store_sql::kSchemaVersion));
  tx.exec(store_sql::kBoardIndex);
  tx.exec(player_sql::kSchemaPostgres);
  tx.exec("DELETE FROM schema_version");
  tx.exec("INSERT INTO schema_version (version) VALUES (" +
          std::to_string(store_sql::kSchemaVersion) + ")");
}

constexpr int kConnectTimeoutSeconds = 5;
constexpr auto kAnswerTimeout = std::chrono::seconds(5);
// The database ends a slow statement itself a little earlier, leaving the
// connection usable.
constexpr int kStatementTimeoutMs = 4000;

constexpr auto kFirstRetryDelay = std::chrono::milliseconds(50);
constexpr auto kLongestRetryDelay = std::chrono::milliseconds(1000);

StoredRun ReadRun(const pqxx::row& row, int first) {
  StoredRun run;
  run.hash = row[first].c_str();
  run.name = row[first + 1].c_str();
  run.score = row[first + 2].as<int64_t>();
  run.stage = row[first + 3].as<int32_t>();
  run.ticks = row[first + 4].as<int64_t>();
  run.day = row[first + 5].c_str();
  run.gameVersion = row[first + 6].c_str();
  run.submittedAt = row[first + 7].as<int64_t>();
  return run;
}

NameClaim ReadClaim(const pqxx::row& row) {
  return {row[0].c_str(), row[1].c_str(), row[2].c_str(), row[3].c_str(), row[4].as<int64_t>()};
}

// Claims the name in `tx`: true when `claim` holds it now. A claim is never
// removed, and a second claim of one skeleton waits for the first's commit.
bool ClaimIn(pqxx::transaction_base& tx, const NameClaim& claim) {
  tx.exec_prepared("claim", claim.skeleton, claim.name, claim.searchKey, claim.secretHash,
                   claim.claimedAt);
  const pqxx::result holder = tx.exec_prepared("find_claim", claim.skeleton);
  return !holder.empty() && holder[0][3].c_str() == claim.secretHash;
}

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

std::string Unhex(std::string_view hex) {
  const auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
  std::string bytes(hex.size() / 2, '\0');
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>(digit(hex[2 * i]) * 16 + digit(hex[2 * i + 1]));
  return bytes;
}

std::string NoAnswer() {
  return "PostgreSQL: no answer within " + std::to_string(kAnswerTimeout.count()) + " s";
}

// The URL with the time-outs added, unless it sets them itself.
std::string WithTimeouts(std::string url) {
  const auto add = [&](std::string_view key, const std::string& parameter) {
    if (url.find(std::string(key) + "=") != std::string::npos) return;
    url += url.find('?') == std::string::npos ? '?' : '&';
    url += parameter;
  };
  add("connect_timeout", "connect_timeout=" + std::to_string(kConnectTimeoutSeconds));
  add("options", "options=-c%20statement_timeout%3D" + std::to_string(kStatementTimeoutMs));
  return url;
}

}  // namespace

struct PostgresStore::Connection : pqxx::connection {
  using pqxx::connection::connection;
};

PostgresStore::PostgresStore(std::string url, size_t connections,
                             std::chrono::milliseconds reconnectFor)
    : url_(WithTimeouts(std::move(url))),
      reconnectFor_(reconnectFor),
      busy_(connections, false),
      connections_(connections) {
  Transact([](pqxx::transaction_base& tx) { Upgrade(tx); });
}

PostgresStore::~PostgresStore() = default;

std::unique_ptr<PostgresStore::Connection> PostgresStore::Connect() {
  auto connection = std::make_unique<Connection>(url_);
  connection->prepare("insert", store_sql::kInsertPostgres);
  connection->prepare("find", store_sql::kFind);
  connection->prepare("board", store_sql::kBoard);
  connection->prepare("days", store_sql::kDays);
  connection->prepare("recording", store_sql::kRecordingPostgres);
  connection->prepare("claim", player_sql::kClaim);
  connection->prepare("find_claim", player_sql::kFindClaim);
  connection->prepare("find_names", player_sql::kFindNames);
  connection->prepare("player_bests", player_sql::kPlayerBests);
  connection->prepare("player_runs", player_sql::kPlayerRuns);
  return connection;
}

size_t PostgresStore::Acquire(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  for (;;) {
    for (size_t slot = 0; slot < busy_.size(); ++slot) {
      if (busy_[slot]) continue;
      busy_[slot] = true;
      return slot;
    }
    if (freed_.wait_until(lock, deadline) == std::cv_status::timeout) {
      lock.unlock();
      FailStore("PostgreSQL: every connection is still waiting for an answer");
    }
  }
}

void PostgresStore::Release(size_t slot) {
  {
    std::lock_guard lock(mutex_);
    busy_[slot] = false;
  }
  freed_.notify_one();
}

// Every call here can be repeated safely: reads, and inserts that do
// nothing when their row is there (a commit whose answer was lost included).
void PostgresStore::Transact(const std::function<void(pqxx::transaction_base&)>& work,
                             std::chrono::milliseconds patience) {
  using Clock = std::chrono::steady_clock;
  const size_t slot = Acquire(Clock::now() + kAnswerTimeout);
  struct Back {
    PostgresStore* store;
    size_t slot;
    ~Back() { store->Release(slot); }
  } back{this, slot};
  std::unique_ptr<Connection>& connection = connections_[slot];
  const auto giveUp = Clock::now() + patience;
  auto delay = kFirstRetryDelay;
  for (;;) {
    const auto attempt = Clock::now();
    bool silent = false;  // the watchdog ended a call that got no answer
    try {
      if (!connection || !connection->is_open()) connection = Connect();
      SocketWatchdog::Watch watch(watchdog_, connection->sock(), kAnswerTimeout, &silent);
      pqxx::work tx(*connection);
      work(tx);
      tx.commit();
      return;
    } catch (const pqxx::broken_connection& e) {
      connection.reset();
      // A restarting database refuses at once; one that lets a connection
      // or a call time out is stalled, and waiting again would only hang.
      const bool timedOut = silent || Clock::now() - attempt >= kAnswerTimeout;
      if (timedOut) FailStore(NoAnswer());
      if (Clock::now() > giveUp) FailStore(std::string("PostgreSQL: ") + e.what());
    } catch (const pqxx::in_doubt_error&) {
      connection.reset();  // repeated below: the insert is idempotent
      if (silent) FailStore(NoAnswer());
    } catch (const pqxx::sql_error& e) {
      // The server going down mid-statement (admin shutdown) arrives as an
      // SQL error on a connection that is then closed.
      const bool lost = silent || !connection || !connection->is_open() ||
                        std::string_view(e.sqlstate()).starts_with("57P");
      if (lost) connection.reset();
      if (silent) FailStore(NoAnswer());
      if (!lost || Clock::now() > giveUp) FailStore(std::string("PostgreSQL: ") + e.what());
    }
    std::this_thread::sleep_for(delay);
    delay = std::min(delay * 2, kLongestRetryDelay);
  }
}

bool PostgresStore::Add(const StoredRun& run, std::string_view recording) {
  bool added = false;
  const std::string hex = Hex(recording);
  Transact([&](pqxx::transaction_base& tx) {
    const pqxx::result r =
        tx.exec_prepared("insert", run.hash, run.name, run.score, run.stage, run.ticks, run.day,
                         run.gameVersion, run.submittedAt, hex);
    added = r.affected_rows() == 1;
  });
  return added;
}

std::optional<RankedRun> PostgresStore::Find(std::string_view hash) {
  std::optional<RankedRun> found;
  Transact([&](pqxx::transaction_base& tx) {
    const pqxx::result r = tx.exec_prepared("find", std::string(hash));
    found.reset();
    if (!r.empty()) found = RankedRun{r[0][0].as<int64_t>(), ReadRun(r[0], 1)};
  });
  return found;
}

std::vector<RankedRun> PostgresStore::Board(std::string_view day, int32_t limit, int32_t offset) {
  std::vector<RankedRun> runs;
  Transact([&](pqxx::transaction_base& tx) {
    const pqxx::result r = tx.exec_prepared("board", std::string(day), limit, offset);
    runs.clear();
    for (const auto& row : r)
      runs.push_back({offset + static_cast<int64_t>(runs.size()) + 1, ReadRun(row, 0)});
  });
  return runs;
}

std::vector<std::string> PostgresStore::Days(int32_t limit) {
  std::vector<std::string> days;
  Transact([&](pqxx::transaction_base& tx) {
    const pqxx::result r = tx.exec_prepared("days", limit);
    days.clear();
    for (const auto& row : r) days.push_back(row[0].c_str());
  });
  return days;
}

std::optional<std::string> PostgresStore::Recording(std::string_view hash) {
  std::optional<std::string> recording;
  Transact([&](pqxx::transaction_base& tx) {
    const pqxx::result r = tx.exec_prepared("recording", std::string(hash));
    recording.reset();
    if (!r.empty()) recording = Unhex(r[0][0].c_str());
  });
  return recording;
}

std::optional<NameClaim> PostgresStore::FindClaim(std::string_view skeleton) {
  std::optional<NameClaim> found;
  Transact([&](pqxx::transaction_base& tx) {
    const pqxx::result r = tx.exec_prepared("find_claim", std::string(skeleton));
    found.reset();
    if (!r.empty()) found = ReadClaim(r[0]);
  });
  return found;
}

bool PostgresStore::Claim(const NameClaim& claim) {
  bool held = false;
  Transact([&](pqxx::transaction_base& tx) { held = ClaimIn(tx, claim); });
  return held;
}

// Repeated after a lost commit, the claim reads back as this one's and the
// run as there already.
ClaimedAdd PostgresStore::AddClaiming(const NameClaim& claim, const StoredRun& run,
                                      std::string_view recording) {
  ClaimedAdd outcome = ClaimedAdd::NameTaken;
  const std::string hex = Hex(recording);
  Transact([&](pqxx::transaction_base& tx) {
    outcome = ClaimedAdd::NameTaken;
    if (!ClaimIn(tx, claim)) return;
    const pqxx::result r =
        tx.exec_prepared("insert", run.hash, run.name, run.score, run.stage, run.ticks, run.day,
                         run.gameVersion, run.submittedAt, hex);
    outcome = r.affected_rows() == 1 ? ClaimedAdd::Added : ClaimedAdd::AlreadyThere;
  });
  return outcome;
}

std::vector<RankedRun> PostgresStore::RankedRuns(const char* statement, std::string_view name,
                                                 int32_t limit) {
  std::vector<RankedRun> runs;
  Transact([&](pqxx::transaction_base& tx) {
    const pqxx::result r = tx.exec_prepared(statement, std::string(name), limit);
    runs.clear();
    for (const auto& row : r) runs.push_back({row[0].as<int64_t>(), ReadRun(row, 1)});
  });
  return runs;
}

std::vector<RankedRun> PostgresStore::PlayerBests(std::string_view name, int32_t limit) {
  return RankedRuns("player_bests", name, limit);
}

std::vector<RankedRun> PostgresStore::PlayerRuns(std::string_view name, int32_t limit) {
  return RankedRuns("player_runs", name, limit);
}

std::vector<std::string> PostgresStore::FindNames(std::string_view prefix, int32_t limit) {
  std::vector<std::string> names;
  Transact([&](pqxx::transaction_base& tx) {
    const pqxx::result r = tx.exec_prepared("find_names", std::string(prefix), limit);
    names.clear();
    for (const auto& row : r) names.push_back(row[0].c_str());
  });
  return names;
}

std::string PostgresStore::Healthy() {
  try {
    // A health check answers at once: one attempt, no waiting for a restart.
    Transact([](pqxx::transaction_base& tx) { tx.exec("SELECT 1"); }, std::chrono::milliseconds(0));
    return "";
  } catch (const StoreUnavailable& e) {
    return e.what();
  }
}
