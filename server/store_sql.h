// The SQL both stores share: the same table, the same order of a board.
// Parameters are bound, never spliced ($n is accepted by both databases).
#pragma once

namespace store_sql {

// Rank: 1 + the runs of the same board ahead of this one (a higher score,
// or the same score earlier).
#define QUENK_RUN_COLUMNS "hash, name, score, stage, ticks, day, game_version, submitted_at"

// SQLite binds the recording as a BLOB; PostgreSQL takes it as hex text.
inline constexpr const char* kInsertSqlite =
    "INSERT INTO runs (" QUENK_RUN_COLUMNS
    ", recording) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) ON CONFLICT (hash) DO NOTHING";
inline constexpr const char* kInsertPostgres =
    "INSERT INTO runs (" QUENK_RUN_COLUMNS
    ", recording) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, decode($9, 'hex')) ON CONFLICT (hash) DO NOTHING";

inline constexpr const char* kFind =
    "SELECT 1 + (SELECT COUNT(*) FROM runs o WHERE o.day = r.day AND "
    "(o.score > r.score OR (o.score = r.score AND o.id < r.id))), " QUENK_RUN_COLUMNS
    " FROM runs r WHERE hash = $1";

inline constexpr const char* kBoard = "SELECT " QUENK_RUN_COLUMNS
                                      " FROM runs WHERE day = $1 "
                                      "ORDER BY score DESC, id ASC LIMIT $2 OFFSET $3";

inline constexpr const char* kDays =
    "SELECT DISTINCT day FROM runs WHERE day <> '' ORDER BY day DESC LIMIT $1";

inline constexpr const char* kRecordingSqlite = "SELECT recording FROM runs WHERE hash = $1";
inline constexpr const char* kRecordingPostgres =
    "SELECT encode(recording, 'hex') FROM runs WHERE hash = $1";

// The tables' version. 1: the runs and their board index; 2: the players'
// names and the index of a player's runs. A store opened by this server is
// brought up to it in place (every step only adds); a newer one is refused.
inline constexpr int kSchemaVersion = 2;

inline constexpr const char* kBoardIndex =
    "CREATE INDEX IF NOT EXISTS runs_board ON runs (day, score DESC, id)";

#undef QUENK_RUN_COLUMNS

}  // namespace store_sql
