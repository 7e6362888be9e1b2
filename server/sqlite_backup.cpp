#include "server/sqlite_backup.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

namespace {

// Pages copied a step: between steps writers may go on; a write meanwhile
// makes the backup start again, so a step is large.
constexpr int kPagesPerStep = 4096;
constexpr auto kBusyWait = std::chrono::milliseconds(20);

std::string SqliteError(sqlite3* db, const std::string& what) {
  return what + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
}

// Copies every page of `source` into `target`, as of one moment.
std::string CopyPages(sqlite3* source, sqlite3* target) {
  sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
  if (!backup) return SqliteError(target, "cannot start the copy");
  int step = SQLITE_OK;
  while ((step = sqlite3_backup_step(backup, kPagesPerStep)) == SQLITE_OK || step == SQLITE_BUSY ||
         step == SQLITE_LOCKED) {
    if (step != SQLITE_OK) std::this_thread::sleep_for(kBusyWait);
  }
  sqlite3_backup_finish(backup);
  return step == SQLITE_DONE ? "" : SqliteError(target, "the copy failed");
}

std::string SyncFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || fsync(fd) != 0) {
    const std::string why = std::strerror(errno);
    if (fd >= 0) close(fd);
    return "cannot sync " + path + ": " + why;
  }
  close(fd);
  return "";
}

// Writes the copy into `part`, a file of its own the copy alone uses.
std::string WriteCopy(sqlite3* source, const std::string& part) {
  sqlite3* target = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  std::string error = sqlite3_open_v2(part.c_str(), &target, flags, nullptr) == SQLITE_OK
                          ? CopyPages(source, target)
                          : SqliteError(target, "cannot make " + part);
  // The copy as one file of its own, without a journal beside it.
  if (error.empty() &&
      sqlite3_exec(target, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
    error = SqliteError(target, "cannot finish the copy");
  sqlite3_close(target);
  return error.empty() ? SyncFile(part) : error;
}

}  // namespace

std::string BackupSqliteStore(const std::string& from, const std::string& to) {
  if (from.starts_with("postgresql://") || from.starts_with("postgres://"))
    return "a PostgreSQL store is backed up with PostgreSQL's own tools (pg_dump)";
  std::error_code ignored;
  if (std::filesystem::symlink_status(to, ignored).type() != std::filesystem::file_type::not_found)
    return to + " is there already";
  sqlite3* source = nullptr;
  if (sqlite3_open_v2(from.c_str(), &source, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    const std::string error = SqliteError(source, "cannot open " + from);
    sqlite3_close(source);
    return error;
  }
  const std::string part = to + ".part";
  std::filesystem::remove(part, ignored);  // a copy cut short before
  std::string error = WriteCopy(source, part);
  sqlite3_close(source);
  // A link, not a rename: a file that appeared at `to` meanwhile stays.
  if (error.empty() && link(part.c_str(), to.c_str()) != 0)
    error = "cannot name the copy " + to + ": " + std::strerror(errno);
  std::filesystem::remove(part, ignored);
  if (error.empty())
    error = SyncFile(std::filesystem::path(to).parent_path().empty()
                         ? "."
                         : std::filesystem::path(to).parent_path().string());
  return error;
}
