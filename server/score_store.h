// Where verified runs are kept: one small interface, with SQLite as the
// embedded default and PostgreSQL for several servers sharing one database.
// A board is the all-time table of the ordinary game (day "") or the daily
// table of one day ("YYYY-MM-DD"); a run's rank orders its board by score,
// higher first, then by who was there first.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct StoredRun {
  std::string hash;  // the run's id: the SHA-256 of its recording
  std::string name;
  int64_t score = 0;
  int32_t stage = 0;
  int64_t ticks = 0;
  std::string day;
  std::string gameVersion;
  int64_t submittedAt = 0;  // seconds since 1970, UTC
};

struct RankedRun {
  int64_t rank = 0;
  StoredRun run;
};

// A name that belongs to a player: whoever holds the secret whose SHA-256
// is kept here. Names that read alike share the claim (one skeleton).
struct NameClaim {
  std::string skeleton;  // the key (player_name.h)
  std::string name;      // as claimed, the spelling shown
  std::string searchKey;
  std::string secretHash;  // SHA-256 (hex) of the owner's secret
  int64_t claimedAt = 0;   // seconds since 1970, UTC
};

enum class ClaimedAdd { Added, AlreadyThere, NameTaken };

// The store could not be reached or failed; the request did not happen.
struct StoreUnavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Logs the store error (one line) and throws it as StoreUnavailable.
[[noreturn]] void FailStore(const std::string& what);

class ScoreStore {
 public:
  virtual ~ScoreStore() = default;

  // Keeps the run unless one with its hash is there already; true when it
  // was added. On return the run is durable.
  virtual bool Add(const StoredRun& run, std::string_view recording) = 0;
  virtual std::optional<RankedRun> Find(std::string_view hash) = 0;
  // Entries from rank `offset + 1` on, at most `limit`.
  virtual std::vector<RankedRun> Board(std::string_view day, int32_t limit, int32_t offset) = 0;
  // The days that have a daily table, latest first.
  virtual std::vector<std::string> Days(int32_t limit) = 0;
  virtual std::optional<std::string> Recording(std::string_view hash) = 0;

  virtual std::optional<NameClaim> FindClaim(std::string_view skeleton) = 0;
  // Claims the name unless another secret holds its skeleton: true when
  // `claim` holds it now (also when this same claim was made before).
  virtual bool Claim(const NameClaim& claim) = 0;
  // Claim and Add in one transaction: when another secret holds the name,
  // nothing is kept. Two first runs at once under one name: one wins.
  virtual ClaimedAdd AddClaiming(const NameClaim& claim, const StoredRun& run,
                                 std::string_view recording) = 0;

  // A player's best run on each board, the all-time board first, then the
  // daily boards latest first; at most `limit`.
  virtual std::vector<RankedRun> PlayerBests(std::string_view name, int32_t limit) = 0;
  // A player's runs, the last sent first; at most `limit`.
  virtual std::vector<RankedRun> PlayerRuns(std::string_view name, int32_t limit) = 0;
  // The claimed names whose search key starts with `prefix` (a search key
  // itself), in the order of their keys; at most `limit`.
  virtual std::vector<std::string> FindNames(std::string_view prefix, int32_t limit) = 0;

  // Empty when a run could be stored now, else why not (one line).
  virtual std::string Healthy() = 0;
};

// `where` is a file name for SQLite or a postgresql:// (postgres://) URL.
// Creates the tables when they are missing.
std::unique_ptr<ScoreStore> OpenScoreStore(const std::string& where);
