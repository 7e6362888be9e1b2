/*
 * Gives each test a temporary folder of its own and the address of a fresh store, and removes the
 * folder when the location is destroyed. Make records the folder before its later steps, so a
 * return on failure still cleans up through the destructor.
 */
#include "tests/server/store_location.h"

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <utility>

#include "tests/server/test_postgres.h"

std::string StoreKindName(StoreKind kind) {
  return kind == StoreKind::Sqlite ? "Sqlite" : "Postgres";
}

std::optional<StoreLocation> StoreLocation::Make(StoreKind kind) {
  StoreLocation location;
  std::string pattern = (std::filesystem::temp_directory_path() / "quenk-store.XXXXXX").string();
  if (!mkdtemp(pattern.data())) return std::nullopt;
  location.folder = pattern;
  if (geteuid() == 0)
    if (const passwd* user = getpwnam(kTestServerUser))
      if (chown(pattern.c_str(), user->pw_uid, user->pw_gid) != 0) return std::nullopt;
  if (kind == StoreKind::Sqlite) {
    location.where = location.folder + "/scores.sqlite";
    return location;
  }
  const auto url = FreshPostgresDatabase();
  if (!url) return std::nullopt;
  location.where = *url;
  return location;
}

// A moved-from string may keep its text, so the source's folder is emptied outright; otherwise
// both destructors would remove the same folder.
StoreLocation::StoreLocation(StoreLocation&& other) noexcept
    : where(std::move(other.where)), folder(std::exchange(other.folder, "")) {}

StoreLocation& StoreLocation::operator=(StoreLocation&& other) noexcept {
  std::swap(where, other.where);
  std::swap(folder, other.folder);
  return *this;
}

StoreLocation::~StoreLocation() {
  std::error_code ignored;
  if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
}
