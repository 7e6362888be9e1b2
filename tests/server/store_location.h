// Where a test keeps its runs: a fresh SQLite file or a fresh PostgreSQL
// database, removed at the end.
#pragma once

#include <optional>
#include <string>

// The user the test servers run as when the tests run as root (quenk-server
// will not run as root): the test's folder belongs to it.
inline constexpr const char* kTestServerUser = "nobody";

enum class StoreKind { Sqlite, Postgres };

std::string StoreKindName(StoreKind kind);

struct StoreLocation {
  std::string where;   // for OpenScoreStore and --db
  std::string folder;  // a temporary folder of the test's own

  // Nothing for PostgreSQL when no cluster runs.
  static std::optional<StoreLocation> Make(StoreKind kind);
  StoreLocation() = default;
  StoreLocation(StoreLocation&& other) noexcept;
  StoreLocation& operator=(StoreLocation&& other) noexcept;
  ~StoreLocation();
};
