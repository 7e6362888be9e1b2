/*
 * Shares live games through two PostgreSQL tables and one notification channel. Publish stores a
 * game's state and event and announces the game's id; a listening server is called with that id
 * and fetches what it lacks with Events. Queries and writes go through Write, one transaction at a
 * time on connection_ under mutex_, while Listen waits on a connection of its own. Database errors
 * after construction are logged, not thrown, so callers see an empty result.
 */
#include <pqxx/pqxx>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "server/live/live_share.h"
#include "server/server_log.h"

namespace {

constexpr const char* kChannel = "quenk_live";
// The advisory lock makes servers that start together create the tables one after the other, as
// CREATE TABLE IF NOT EXISTS can still collide when run at once. It is released when the
// transaction ends.
constexpr const char* kSchema =
    "SELECT pg_advisory_xact_lock(7370617);"
    "CREATE TABLE IF NOT EXISTS live_games (id TEXT PRIMARY KEY, server TEXT NOT NULL,"
    " name TEXT NOT NULL, day TEXT NOT NULL, stage INTEGER NOT NULL, score BIGINT NOT NULL,"
    " watchers BIGINT NOT NULL, next BIGINT NOT NULL, state TEXT NOT NULL,"
    " reason TEXT NOT NULL, started BIGINT NOT NULL, updated BIGINT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS live_events (game TEXT NOT NULL, ord BIGINT NOT NULL,"
    " event TEXT NOT NULL, PRIMARY KEY (game, ord));";
// A game its server has not touched for this long is its server's no more.
constexpr int64_t kStaleSeconds = 90;
// ReadInfo reads these by position, so change the order in both places together.
constexpr const char* kColumns =
    "id, name, day, stage, score, watchers, next, state, reason, started";

int64_t UnixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

LiveInfo ReadInfo(const pqxx::row& row) {
  LiveInfo info;
  info.id = row[0].c_str();
  info.name = row[1].c_str();
  info.day = row[2].c_str();
  info.stage = row[3].as<int32_t>();
  info.score = row[4].as<int64_t>();
  info.watchers = row[5].as<size_t>();
  info.next = row[6].as<int64_t>();
  info.state = row[7].c_str();
  info.reason = row[8].c_str();
  info.started = row[9].as<int64_t>();
  return info;
}

// Registers on the channel when built. The payload is the game's id, and the call runs on the
// thread that awaits notifications.
class Receiver : public pqxx::notification_receiver {
 public:
  Receiver(pqxx::connection_base& c, std::function<void(const std::string&)> changed)
      : pqxx::notification_receiver(c, kChannel), changed_(std::move(changed)) {}
  void operator()(const std::string& payload, int) override { changed_(payload); }

 private:
  std::function<void(const std::string&)> changed_;
};

class PostgresLiveShare : public LiveShare {
 public:
  explicit PostgresLiveShare(std::string url) : url_(std::move(url)), connection_(url_) {
    // Start time, process id and object address tell servers apart, even two in one process. A
    // restarted server gets a new name, so games left by its former run count as another server's
    // until they go stale.
    server_ = std::to_string(UnixNow()) + "-" + std::to_string(getpid()) + "-" +
              std::to_string(reinterpret_cast<uintptr_t>(this));
    // Errors here are not caught: a share that cannot connect or make its tables is never
    // constructed.
    pqxx::work tx(connection_);
    tx.exec(kSchema);
    tx.commit();
  }
  ~PostgresLiveShare() override {
    // Listen looks at this flag at least about once a second. The join keeps the thread from using
    // members that are being destroyed.
    stopping_ = true;
    if (listener_.joinable()) listener_.join();
  }

  void Publish(const LiveInfo& info, int64_t order, const std::string& event) override {
    // One transaction for all three statements. On a known game only the changing columns are
    // updated; server, name, day and started stay as first written. `updated` moves on with each
    // event, which keeps the game from going stale.
    Write([&](pqxx::work& tx) {
      tx.exec_params(
          "INSERT INTO live_games VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12) "
          "ON CONFLICT (id) DO UPDATE SET stage = $5, score = $6, watchers = $7, next = $8, "
          "state = $9, reason = $10, updated = $12",
          info.id, server_, info.name, info.day, info.stage, info.score, int64_t(info.watchers),
          info.next, info.state, info.reason, info.started, UnixNow());
      // An order already stored keeps its first event, so publishing it again does no harm.
      tx.exec_params("INSERT INTO live_events VALUES ($1, $2, $3) ON CONFLICT DO NOTHING", info.id,
                     order, event);
      // PostgreSQL delivers a notification only at commit, so whoever receives it finds the event
      // in the table.
      tx.exec_params("SELECT pg_notify($1, $2)", kChannel, info.id);
    });
  }

  void Forget(const std::string& id) override {
    Write([&](pqxx::work& tx) {
      // Both deletes commit together, so no reader sees a game that has lost its events. Nothing
      // is announced.
      tx.exec_params("DELETE FROM live_events WHERE game = $1", id);
      tx.exec_params("DELETE FROM live_games WHERE id = $1", id);
    });
  }

  std::vector<LiveInfo> OthersPlaying() override {
    std::vector<LiveInfo> games;
    Write([&](pqxx::work& tx) {
      // At time 1000 a game last updated at 910 is left out and one at 911 is listed.
      const pqxx::result rows = tx.exec_params(
          std::string("SELECT ") + kColumns +
              " FROM live_games WHERE server <> $1 AND state = 'playing' AND updated > $2"
              " ORDER BY started",
          server_, UnixNow() - kStaleSeconds);
      for (const auto& row : rows) games.push_back(ReadInfo(row));
    });
    return games;
  }

  std::optional<LiveInfo> Other(const std::string& id) override {
    std::optional<LiveInfo> game;
    Write([&](pqxx::work& tx) {
      // Unlike the list, this filters on neither state nor age, so an ended or stale game is still
      // found.
      const pqxx::result rows = tx.exec_params(
          std::string("SELECT ") + kColumns + " FROM live_games WHERE id = $1 AND server <> $2", id,
          server_);
      if (!rows.empty()) game = ReadInfo(rows[0]);
    });
    return game;
  }

  std::vector<std::pair<int64_t, std::string>> Events(const std::string& id,
                                                      int64_t after) override {
    std::vector<std::pair<int64_t, std::string>> events;
    Write([&](pqxx::work& tx) {
      // With `after` 4 the rows start at order 5 or the next one stored.
      const pqxx::result rows = tx.exec_params(
          "SELECT ord, event FROM live_events WHERE game = $1 AND ord > $2 ORDER BY ord", id,
          after);
      for (const auto& row : rows) events.emplace_back(row[0].as<int64_t>(), row[1].c_str());
    });
    return events;
  }

  void Follow(std::function<void(const std::string& id)> changed) override {
    // Call this once at most: assigning over a running std::thread ends the process.
    listener_ = std::thread([this, changed = std::move(changed)] { Listen(changed); });
  }

 private:
  // One call at a time on the one connection; a broken one is made again.
  void Write(const std::function<void(pqxx::work&)>& work) {
    std::lock_guard lock(mutex_);
    try {
      // When `work` or the commit throws, tx is destroyed uncommitted and rolls back, so a game is
      // never half written.
      pqxx::work tx(connection_);
      work(tx);
      tx.commit();
    } catch (const std::exception& e) {
      LogLine(std::string("live games' table: ") + e.what());
    }
  }

  void Listen(const std::function<void(const std::string&)>& changed) {
    while (!stopping_) {
      try {
        // Made anew after each failure. Notifications sent in between are not delivered later, but
        // their events stay in the table for Events to return. The receiver is declared after the
        // connection so that it is destroyed first.
        pqxx::connection listening(url_);
        Receiver receiver(listening, changed);
        while (!stopping_) listening.await_notification(1, 0);
      } catch (const std::exception& e) {
        LogLine(std::string("live games' notifications: ") + e.what());
        // Keeps a database that is down from being retried in a tight loop.
        std::this_thread::sleep_for(std::chrono::seconds(1));
      }
    }
  }

  // Must stay above connection_, which is built from it: members are initialised in the order they
  // are declared.
  std::string url_;
  std::string server_;
  std::mutex mutex_;
  pqxx::connection connection_;
  std::atomic<bool> stopping_{false};
  std::thread listener_;
};

}  // namespace

std::unique_ptr<LiveShare> OpenLiveShare(const std::string& where) {
  // Both URI schemes libpq accepts; anything else means no share.
  if (!where.starts_with("postgresql://") && !where.starts_with("postgres://")) return nullptr;
  return std::make_unique<PostgresLiveShare>(where);
}
