// What the leaderboard shows of one player, and the search for players,
// apart from HTTP: plain values from the store.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/score_store.h"

inline constexpr int32_t kPlayerLastRuns = 20;
inline constexpr int32_t kPlayerDays = 366;  // a year of daily bests
inline constexpr size_t kMaxSearchBytes = 100;

struct PlayerPage {
  std::string name;  // as claimed, or as stored when no one claimed it
  bool claimed = false;
  std::optional<RankedRun> allTime;  // the best on the all-time table
  std::vector<RankedRun> days;       // the best on each daily table, latest first
  std::vector<RankedRun> last;       // the last runs sent, latest first
};

// The page of `name` or of the name it reads as; nothing when no one has
// claimed it and no run is stored under it.
std::optional<PlayerPage> FindPlayer(ScoreStore& store, std::string_view name);

// The claimed names that start with `prefix`, whatever its case or width;
// nothing when `prefix` is not UTF-8 text or longer than kMaxSearchBytes.
std::optional<std::vector<std::string>> SearchPlayers(ScoreStore& store, std::string_view prefix,
                                                      int32_t limit);
