/*
 * Keeps runs, their recordings and the claims on names in a SQLite file, through one connection
 * and statements prepared once by the constructor. Calls such as Add, Find and Claim take mutex_
 * first, because the connection and its statements are shared; helpers such as Insert, ClaimLocked
 * and RankedRuns expect it to be held already. A Use resets the statement at the end of each call,
 * and AddClaiming joins a claim and a run in one Transaction. The file's device and inode are
 * remembered at opening, so that a write into a file since removed or replaced is reported as a
 * failure.
 */
#include "server/sqlite_store.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "server/player_sql.h"
#include "server/store_sql.h"

namespace {

constexpr int kBusyTimeoutMs = 10000;  // another process holding the write lock

constexpr const char* kSchema =
    "PRAGMA journal_mode = WAL;"
    "PRAGMA synchronous = FULL;";
// IF NOT EXISTS lets Upgrade run this at every start. The UNIQUE hash keeps a run from being
// stored twice.
constexpr const char* kRunsTable =
    "CREATE TABLE IF NOT EXISTS runs ("
    " id INTEGER PRIMARY KEY, hash TEXT NOT NULL UNIQUE, name TEXT NOT NULL,"
    " score INTEGER NOT NULL, stage INTEGER NOT NULL, ticks INTEGER NOT NULL,"
    " day TEXT NOT NULL, game_version TEXT NOT NULL, submitted_at INTEGER NOT NULL,"
    " recording BLOB NOT NULL);";

// Resets a statement when the call that used it is done, whatever happens.
class Use {
 public:
  explicit Use(sqlite3_stmt* statement) : statement_(statement) {}
  ~Use() {
    // A SELECT left standing on its first row would keep its read snapshot open and hold back the
    // WAL's checkpoints.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
  sqlite3_stmt* operator*() const { return statement_; }

 private:
  sqlite3_stmt* statement_;
};

// 4 << 20 is 4194304 bytes, 4 MiB.
constexpr uint64_t kLeastFreeBytes = 4 << 20;  // room for a run, its WAL frames and a checkpoint

// To be called before anything else uses `db`, since a later call may replace the message that
// sqlite3_errmsg returns.
[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
  FailStore("SQLite: " + what + ": " + sqlite3_errmsg(db));
}

// SQLITE_TRANSIENT makes SQLite take its own copy, so `text` need not outlive the call; the
// explicit length means it need not end in a NUL.
void BindText(sqlite3_stmt* s, int at, std::string_view text) {
  sqlite3_bind_text(s, at, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string ColumnText(sqlite3_stmt* s, int at) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, at));
  // A NULL column gives a null pointer and becomes an empty string. The size is asked for after
  // the text, so it counts the bytes of the text form.
  return text ? std::string(text, sqlite3_column_bytes(s, at)) : std::string();
}

// The run columns, from `first` on (store_sql's column order).
StoredRun ReadRun(sqlite3_stmt* s, int first) {
  // `first` is 0 when the row starts with the run, as in Board, and 1 when a rank stands before
  // it, as in Find and RankedRuns.
  StoredRun run;
  run.hash = ColumnText(s, first);
  run.name = ColumnText(s, first + 1);
  run.score = sqlite3_column_int64(s, first + 2);
  run.stage = sqlite3_column_int(s, first + 3);
  run.ticks = sqlite3_column_int64(s, first + 4);
  run.day = ColumnText(s, first + 5);
  run.gameVersion = ColumnText(s, first + 6);
  run.submittedAt = sqlite3_column_int64(s, first + 7);
  return run;
}

NameClaim ReadClaim(sqlite3_stmt* s) {
  // Filled by position: the order of columns in the query must match the order of NameClaim's
  // fields.
  return {ColumnText(s, 0), ColumnText(s, 1), ColumnText(s, 2), ColumnText(s, 3),
          sqlite3_column_int64(s, 4)};
}

// BEGIN IMMEDIATE: the write lock is taken at once, so two claims of one
// name (from two processes) cannot both read it as free.
class Transaction {
 public:
  explicit Transaction(sqlite3* db) : db_(db) {
    // Waits up to kBusyTimeoutMs for another process to let go of the lock. If it fails, no
    // transaction is open and the destructor does not run.
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
      Fail(db_, "cannot begin a transaction");
  }
  ~Transaction() {
    // Covers an early return, an exception and a failed commit alike, since done_ is set only
    // after COMMIT has succeeded.
    if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  void Commit() {
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
      Fail(db_, "cannot commit");
    done_ = true;
  }

 private:
  sqlite3* db_;
  bool done_ = false;
};

}  // namespace

int SqliteStore::SchemaVersion() {
  sqlite3_stmt* statement = Prepare("PRAGMA user_version");
  // -1 stands for a version that could not be read, so that it is not mistaken for the 0 of a new
  // file.
  const int version = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
  sqlite3_finalize(statement);
  if (version < 0) Fail(db_, "cannot read the schema's version");
  return version;
}

// Brings the tables up to this server's version in one transaction; a file
// made before versions were kept says 0 and holds version 1's tables, or none.
void SqliteStore::Upgrade(const std::string& path) {
  // Outside the transaction below, because SQLite cannot switch to WAL inside one.
  if (sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK)
    Fail(db_, "cannot set up " + path);
  // Of two servers starting on one file, the second waits here and then reads the version the
  // first has written.
  Transaction transaction(db_);
  const int version = SchemaVersion();
  if (version > store_sql::kSchemaVersion)
    FailStore("SQLite: " + path + " holds tables of version " + std::to_string(version) +
              ", newer than this server's " + std::to_string(store_sql::kSchemaVersion));
  const std::string setVersion =
      "PRAGMA user_version = " + std::to_string(store_sql::kSchemaVersion);
  if (sqlite3_exec(db_, kRunsTable, nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_exec(db_, store_sql::kBoardIndex, nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_exec(db_, player_sql::kSchemaSqlite, nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_exec(db_, setVersion.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
    Fail(db_, "cannot bring the tables of " + path + " up to date");
  transaction.Commit();
}

SqliteStore::SqliteStore(const std::string& path) {
  // NOMUTEX leaves out SQLite's own lock on the connection; mutex_ has to keep threads apart
  // instead.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    // A failed open usually still yields a handle, which holds the reason and must be closed; it
    // is null when there was no memory for it.
    const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw StoreUnavailable("SQLite: cannot open " + path + ": " + why);
  }
  // Set before Upgrade, which may have to wait for another server's write lock.
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // The destructor does not run for a constructor that throws, so what was opened is closed in the
  // catch. Statements not prepared by then must still be null, which sqlite3_finalize ignores.
  try {
    // SQLite's own name for the file, an absolute path. It is empty for a database in memory, and
    // the checks on the file are then skipped.
    path_ = sqlite3_db_filename(db_, "main") ? sqlite3_db_filename(db_, "main") : "";
    struct stat opened {};
    if (!path_.empty() && stat(path_.c_str(), &opened) != 0)
      FailStore("SQLite: cannot find " + path_ + " once opened: " + std::strerror(errno));
    device_ = opened.st_dev;
    inode_ = opened.st_ino;
    // Comes before the statements, as SQLite compiles them against tables that must exist.
    Upgrade(path);
    insert_ = Prepare(store_sql::kInsertSqlite);
    find_ = Prepare(store_sql::kFind);
    board_ = Prepare(store_sql::kBoard);
    days_ = Prepare(store_sql::kDays);
    recording_ = Prepare(store_sql::kRecordingSqlite);
    claim_ = Prepare(player_sql::kClaim);
    findClaim_ = Prepare(player_sql::kFindClaim);
    findNames_ = Prepare(player_sql::kFindNames);
    playerBests_ = Prepare(player_sql::kPlayerBests);
    playerRuns_ = Prepare(player_sql::kPlayerRuns);
  } catch (...) {
    Close();
    throw;
  }
}

SqliteStore::~SqliteStore() {
  Close();
}

void SqliteStore::Close() {
  // Statements go first: sqlite3_close refuses to close a connection that still has some. The
  // nulls set afterwards make a second Close harmless.
  for (sqlite3_stmt* s : {insert_, find_, board_, days_, recording_, claim_, findClaim_, findNames_,
                          playerBests_, playerRuns_})
    sqlite3_finalize(s);
  insert_ = find_ = board_ = days_ = recording_ = nullptr;
  claim_ = findClaim_ = findNames_ = playerBests_ = playerRuns_ = nullptr;
  sqlite3_close(db_);
  db_ = nullptr;
}

sqlite3_stmt* SqliteStore::Prepare(const char* sql) {
  sqlite3_stmt* statement = nullptr;
  // PERSISTENT tells SQLite that the statement will be kept for long and used often.
  if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
    Fail(db_, "cannot prepare a statement");
  return statement;
}

bool SqliteStore::Add(const StoredRun& run, std::string_view recording) {
  std::lock_guard lock(mutex_);
  return Insert(run, recording);
}

// Expects mutex_ to be held. Inside AddClaiming's transaction the row is not yet durable when this
// returns; the commit there makes it so.
bool SqliteStore::Insert(const StoredRun& run, std::string_view recording) {
  // An open file can still be written after it was deleted or replaced, and such a run would be
  // lost without an error.
  if (std::string gone = SameFile(); !gone.empty()) FailStore("SQLite: " + gone);
  Use s(insert_);
  BindText(*s, 1, run.hash);
  BindText(*s, 2, run.name);
  sqlite3_bind_int64(*s, 3, run.score);
  sqlite3_bind_int(*s, 4, run.stage);
  sqlite3_bind_int64(*s, 5, run.ticks);
  BindText(*s, 6, run.day);
  BindText(*s, 7, run.gameVersion);
  sqlite3_bind_int64(*s, 8, run.submittedAt);
  sqlite3_bind_blob(*s, 9, recording.data(), static_cast<int>(recording.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(*s) != SQLITE_DONE) Fail(db_, "cannot add a run");
  // Autocommit with synchronous=FULL: the step returns once the WAL is synced,
  // into the file found at the path only if it is still there.
  if (std::string gone = SameFile(); !gone.empty()) FailStore("SQLite: " + gone);
  // False when no row was added, which AddClaiming reports as AlreadyThere.
  return sqlite3_changes(db_) == 1;
}

std::optional<RankedRun> SqliteStore::Find(std::string_view hash) {
  std::lock_guard lock(mutex_);
  Use s(find_);
  BindText(*s, 1, hash);
  const int step = sqlite3_step(*s);
  // No row is an answer, not a failure; anything but a row or the end of the rows is a failure.
  if (step == SQLITE_DONE) return std::nullopt;
  if (step != SQLITE_ROW) Fail(db_, "cannot find a run");
  // The run is copied out of the row before `s` is destroyed and resets the statement.
  return RankedRun{sqlite3_column_int64(*s, 0), ReadRun(*s, 1)};
}

std::vector<RankedRun> SqliteStore::Board(std::string_view day, int32_t limit, int32_t offset) {
  std::lock_guard lock(mutex_);
  Use s(board_);
  BindText(*s, 1, day);
  sqlite3_bind_int(*s, 2, limit);
  sqlite3_bind_int(*s, 3, offset);
  std::vector<RankedRun> runs;
  int step;
  // The rank is counted here, not read: with an offset of 20 the first row gets 0 + 20 + 1 = 21
  // and the second 22.
  while ((step = sqlite3_step(*s)) == SQLITE_ROW)
    runs.push_back({offset + static_cast<int64_t>(runs.size()) + 1, ReadRun(*s, 0)});
  // The loop also ends on an error, and the rows read so far must not pass for the whole board.
  if (step != SQLITE_DONE) Fail(db_, "cannot read a board");
  return runs;
}

std::vector<std::string> SqliteStore::Days(int32_t limit) {
  std::lock_guard lock(mutex_);
  Use s(days_);
  sqlite3_bind_int(*s, 1, limit);
  std::vector<std::string> days;
  int step;
  while ((step = sqlite3_step(*s)) == SQLITE_ROW) days.push_back(ColumnText(*s, 0));
  // A store without runs gives an empty list; an error halfway through does not give a short one.
  if (step != SQLITE_DONE) Fail(db_, "cannot read the days");
  return days;
}

std::optional<std::string> SqliteStore::Recording(std::string_view hash) {
  std::lock_guard lock(mutex_);
  Use s(recording_);
  BindText(*s, 1, hash);
  const int step = sqlite3_step(*s);
  if (step == SQLITE_DONE) return std::nullopt;
  if (step != SQLITE_ROW) Fail(db_, "cannot read a recording");
  // SQLite returns a null pointer for a blob of no bytes, from which a std::string must not be
  // made.
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(*s, 0));
  return std::string(bytes ? bytes : "", sqlite3_column_bytes(*s, 0));
}

std::string SqliteStore::SameFile() const {
  if (path_.empty()) return "";
  struct stat now {};
  if (stat(path_.c_str(), &now) != 0) return path_ + " is gone: " + std::strerror(errno);
  // The inode is compared with its device, because inode numbers are unique only within one file
  // system. A copy moved over the path has another inode, even with the same contents.
  if (now.st_dev != device_ || now.st_ino != inode_)
    return path_ + " is no longer the file this server opened";
  return "";
}

std::string SqliteStore::Writable() const {
  if (path_.empty()) return "";
  // The folder must be writable too, since SQLite makes the WAL and its shared-memory file beside
  // the database.
  const std::string folder = std::filesystem::path(path_).parent_path().string();
  for (const std::string& file : {path_, folder})
    if (access(file.c_str(), W_OK) != 0)
      return file + " cannot be written: " + std::strerror(errno);
  struct statvfs disk {};
  if (statvfs(folder.c_str(), &disk) != 0) return folder + ": " + std::strerror(errno);
  if (disk.f_flag & ST_RDONLY) return folder + " is on a read-only file system";
  // f_bavail counts the blocks left to ordinary users, in units of f_frsize: 1024 blocks of 4096
  // bytes are just enough, 1023 are too few.
  if (uint64_t(disk.f_bavail) * disk.f_frsize < kLeastFreeBytes)
    return "the disk holding " + folder + " is full";
  return "";
}

std::string SqliteStore::Healthy() {
  std::lock_guard lock(mutex_);
  // Both checks run before the loop starts; if both find something, the missing or replaced file
  // is the one reported.
  for (const std::string& problem : {SameFile(), Writable()})
    if (!problem.empty()) return "SQLite: " + problem;
  // Shows that the table can be read. An empty table passes, as the query succeeds without a row.
  if (sqlite3_exec(db_, "SELECT 1 FROM runs LIMIT 1", nullptr, nullptr, nullptr) != SQLITE_OK)
    return std::string("SQLite: ") + sqlite3_errmsg(db_);
  return "";
}

std::optional<NameClaim> SqliteStore::FindClaim(std::string_view skeleton) {
  std::lock_guard lock(mutex_);
  return FindClaimLocked(skeleton);
}

// Expects mutex_ to be held, so that ClaimLocked can use it without locking again.
std::optional<NameClaim> SqliteStore::FindClaimLocked(std::string_view skeleton) {
  Use s(findClaim_);
  BindText(*s, 1, skeleton);
  const int step = sqlite3_step(*s);
  if (step == SQLITE_DONE) return std::nullopt;
  if (step != SQLITE_ROW) Fail(db_, "cannot find a name");
  return ReadClaim(*s);
}

// A claim is never removed: once the insert has run, the claim read back is
// the one that holds the name.
bool SqliteStore::ClaimLocked(const NameClaim& claim) {
  {
    // The inner block resets the insert before the claim is read back.
    Use s(claim_);
    BindText(*s, 1, claim.skeleton);
    BindText(*s, 2, claim.name);
    BindText(*s, 3, claim.searchKey);
    BindText(*s, 4, claim.secretHash);
    sqlite3_bind_int64(*s, 5, claim.claimedAt);
    if (sqlite3_step(*s) != SQLITE_DONE) Fail(db_, "cannot claim a name");
  }
  const auto holder = FindClaimLocked(claim.skeleton);
  // Compares secrets, not names: a holder who claims the name again with the same secret gets
  // true, anyone else false.
  return holder && holder->secretHash == claim.secretHash;
}

bool SqliteStore::Claim(const NameClaim& claim) {
  // Needs no Transaction: the insert commits by itself, and the holder read afterwards can no
  // longer change.
  std::lock_guard lock(mutex_);
  return ClaimLocked(claim);
}

ClaimedAdd SqliteStore::AddClaiming(const NameClaim& claim, const StoredRun& run,
                                    std::string_view recording) {
  std::lock_guard lock(mutex_);
  // Declared after the lock and so destroyed before it: a rollback still happens under mutex_.
  Transaction transaction(db_);
  // Returning here rolls back, and the run is not stored.
  if (!ClaimLocked(claim)) return ClaimedAdd::NameTaken;
  const bool added = Insert(run, recording);
  // Commits even when the run was there already, so a claim made by this call is kept.
  transaction.Commit();
  // Insert looked at the file before the commit; this look covers the commit itself.
  if (std::string gone = SameFile(); !gone.empty()) FailStore("SQLite: " + gone);
  return added ? ClaimedAdd::Added : ClaimedAdd::AlreadyThere;
}

std::vector<RankedRun> SqliteStore::RankedRuns(sqlite3_stmt* statement, std::string_view name,
                                               int32_t limit) {
  // Expects mutex_ to be held, and a statement that takes a name and a limit and returns the rank
  // in column 0 with the run after it.
  Use s(statement);
  BindText(*s, 1, name);
  sqlite3_bind_int(*s, 2, limit);
  std::vector<RankedRun> runs;
  int step;
  while ((step = sqlite3_step(*s)) == SQLITE_ROW)
    runs.push_back({sqlite3_column_int64(*s, 0), ReadRun(*s, 1)});
  if (step != SQLITE_DONE) Fail(db_, "cannot read a player's runs");
  return runs;
}

std::vector<RankedRun> SqliteStore::PlayerBests(std::string_view name, int32_t limit) {
  std::lock_guard lock(mutex_);
  return RankedRuns(playerBests_, name, limit);
}

std::vector<RankedRun> SqliteStore::PlayerRuns(std::string_view name, int32_t limit) {
  std::lock_guard lock(mutex_);
  return RankedRuns(playerRuns_, name, limit);
}

std::vector<std::string> SqliteStore::FindNames(std::string_view prefix, int32_t limit) {
  std::lock_guard lock(mutex_);
  // ColumnText copies each name, since SQLite's own text is valid only until the next step or the
  // reset.
  Use s(findNames_);
  BindText(*s, 1, prefix);
  sqlite3_bind_int(*s, 2, limit);
  std::vector<std::string> names;
  int step;
  while ((step = sqlite3_step(*s)) == SQLITE_ROW) names.push_back(ColumnText(*s, 0));
  if (step != SQLITE_DONE) Fail(db_, "cannot find names");
  return names;
}
