// The SQL both stores share for players: the claimed names, and a player's
// runs. Parameters are bound, never spliced ($n is accepted by both).
#pragma once

namespace player_sql {

// One row per claimed name, keyed by its confusable skeleton.
#define QUENK_NAMES_TABLE(INTEGER)                                            \
  "CREATE TABLE IF NOT EXISTS names ("                                        \
  " skeleton TEXT PRIMARY KEY, name TEXT NOT NULL, search_key TEXT NOT NULL," \
  " secret_hash TEXT NOT NULL, claimed_at " INTEGER                           \
  " NOT NULL);"                                                               \
  "CREATE INDEX IF NOT EXISTS names_search ON names (search_key);"            \
  "CREATE INDEX IF NOT EXISTS runs_player ON runs (name, id);"

inline constexpr const char* kSchemaSqlite = QUENK_NAMES_TABLE("INTEGER");
inline constexpr const char* kSchemaPostgres = QUENK_NAMES_TABLE("BIGINT");
#undef QUENK_NAMES_TABLE

#define QUENK_CLAIM_COLUMNS "skeleton, name, search_key, secret_hash, claimed_at"

inline constexpr const char* kClaim = "INSERT INTO names (" QUENK_CLAIM_COLUMNS
                                      ") VALUES ($1, $2, $3, $4, $5) "
                                      "ON CONFLICT (skeleton) DO NOTHING";
inline constexpr const char* kFindClaim =
    "SELECT " QUENK_CLAIM_COLUMNS " FROM names WHERE skeleton = $1";
#undef QUENK_CLAIM_COLUMNS

// The names whose key starts with $1 (both count characters in substr and
// length).
inline constexpr const char* kFindNames =
    "SELECT name FROM names WHERE substr(search_key, 1, length(CAST($1 AS TEXT))) = $1 "
    "ORDER BY search_key, name LIMIT $2";

// A run's rank on its board, as store_sql's kFind counts it.
#define QUENK_RANK                                            \
  "1 + (SELECT COUNT(*) FROM runs o WHERE o.day = r.day AND " \
  "(o.score > r.score OR (o.score = r.score AND o.id < r.id)))"
#define QUENK_RUN_COLUMNS \
  "r.hash, r.name, r.score, r.stage, r.ticks, r.day, r.game_version, r.submitted_at"

inline constexpr const char* kPlayerBests =
    "SELECT " QUENK_RANK ", " QUENK_RUN_COLUMNS
    " FROM runs r WHERE r.id IN (SELECT id FROM (SELECT id, ROW_NUMBER() OVER "
    "(PARTITION BY day ORDER BY score DESC, id ASC) AS nth FROM runs WHERE name = $1) b "
    "WHERE nth = 1) ORDER BY r.day = '' DESC, r.day DESC LIMIT $2";

inline constexpr const char* kPlayerRuns = "SELECT " QUENK_RANK ", " QUENK_RUN_COLUMNS
                                           " FROM runs r WHERE r.name = $1 "
                                           "ORDER BY r.id DESC LIMIT $2";
#undef QUENK_RANK
#undef QUENK_RUN_COLUMNS

}  // namespace player_sql
