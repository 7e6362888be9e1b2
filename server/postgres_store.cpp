#include "server/postgres_store.h"

#include <pqxx/pqxx>
#include <thread>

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

}  // namespace

struct PostgresStore::Connection : pqxx::connection {
  using pqxx::connection::connection;
};

PostgresStore::PostgresStore(std::string url, std::chrono::milliseconds reconnectFor)
    : url_(std::move(url)), reconnectFor_(reconnectFor) {
  std::lock_guard lock(mutex_);
  Transact([](pqxx::transaction_base& tx) {
    tx.exec(kSchema);
    tx.exec(store_sql::kBoardIndex);
  });
}

PostgresStore::~PostgresStore() = default;

void PostgresStore::Connect() {
  connection_.reset();
  auto connection = std::make_unique<Connection>(url_);
  connection->prepare("insert", store_sql::kInsertPostgres);
  connection->prepare("find", store_sql::kFind);
  connection->prepare("board", store_sql::kBoard);
  connection->prepare("days", store_sql::kDays);
  connection->prepare("recording", store_sql::kRecordingPostgres);
  connection_ = std::move(connection);
}

// Every call here can be repeated safely: reads, and an insert that does
// nothing when its run is there (a commit whose answer was lost included).
void PostgresStore::Transact(const std::function<void(pqxx::transaction_base&)>& work) {
  const auto giveUp = std::chrono::steady_clock::now() + reconnectFor_;
  auto delay = kFirstRetryDelay;
  for (;;) {
    try {
      if (!connection_ || !connection_->is_open()) Connect();
      pqxx::work tx(*connection_);
      work(tx);
      tx.commit();
      return;
    } catch (const pqxx::broken_connection& e) {
      connection_.reset();
      if (std::chrono::steady_clock::now() > giveUp)
        throw StoreUnavailable(std::string("PostgreSQL: ") + e.what());
    } catch (const pqxx::in_doubt_error&) {
      connection_.reset();  // repeated below: the insert is idempotent
    } catch (const pqxx::sql_error& e) {
      // The server going down mid-statement (admin shutdown) arrives as an
      // SQL error on a connection that is then closed.
      const bool lost = !connection_ || !connection_->is_open() ||
                        std::string_view(e.sqlstate()).starts_with("57P");
      if (!lost || std::chrono::steady_clock::now() > giveUp)
        throw StoreUnavailable(std::string("PostgreSQL: ") + e.what());
      connection_.reset();
    }
    std::this_thread::sleep_for(delay);
    delay = std::min(delay * 2, kLongestRetryDelay);
  }
}

bool PostgresStore::Add(const StoredRun& run, std::string_view recording) {
  std::lock_guard lock(mutex_);
  bool added = false;
  const std::string hex = Hex(recording);
  Transact([&](pqxx::transaction_base& tx) {
    const pqxx::result r = tx.exec_prepared("insert", run.hash, run.name, run.score, run.stage,
                                            run.ticks, run.day, run.gameVersion, run.submittedAt,
                                            hex);
    added = r.affected_rows() == 1;
  });
  return added;
}

std::optional<RankedRun> PostgresStore::Find(std::string_view hash) {
  std::lock_guard lock(mutex_);
  std::optional<RankedRun> found;
  Transact([&](pqxx::transaction_base& tx) {
    const pqxx::result r = tx.exec_prepared("find", std::string(hash));
    found.reset();
    if (!r.empty()) found = RankedRun{r[0][0].as<int64_t>(), ReadRun(r[0], 1)};
  });
  return found;
}

std::vector<RankedRun> PostgresStore::Board(std::string_view day, int32_t limit, int32_t offset) {
  std::lock_guard lock(mutex_);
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
  std::lock_guard lock(mutex_);
  std::vector<std::string> days;
  Transact([&](pqxx::transaction_base& tx) {
    const pqxx::result r = tx.exec_prepared("days", limit);
    days.clear();
    for (const auto& row : r) days.push_back(row[0].c_str());
  });
  return days;
}

std::optional<std::string> PostgresStore::Recording(std::string_view hash) {
  std::lock_guard lock(mutex_);
  std::optional<std::string> recording;
  Transact([&](pqxx::transaction_base& tx) {
    const pqxx::result r = tx.exec_prepared("recording", std::string(hash));
    recording.reset();
    if (!r.empty()) recording = Unhex(r[0][0].c_str());
  });
  return recording;
}

bool PostgresStore::Healthy() {
  try {
    std::lock_guard lock(mutex_);
    if (!connection_ || !connection_->is_open()) Connect();
    pqxx::nontransaction tx(*connection_);
    tx.exec("SELECT 1");
    return true;
  } catch (const std::exception&) {
    connection_.reset();
    return false;
  }
}
