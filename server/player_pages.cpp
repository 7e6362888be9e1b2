#include "server/player_pages.h"

#include "server/player_name.h"

std::optional<PlayerPage> FindPlayer(ScoreStore& store, std::string_view name) {
  const PlayerName player = ReadPlayerName(name);
  std::optional<NameClaim> claim;
  if (player.problem.empty()) claim = store.FindClaim(player.skeleton);
  // Unclaimed: the name as stored, which a table links to (runs kept before
  // names were claimed, or under names refused today, keep their page).
  PlayerPage page{claim ? claim->name : std::string(name), claim.has_value(), {}, {}, {}};
  // One more than the days, for the all-time best.
  for (RankedRun& best : store.PlayerBests(page.name, kPlayerDays + 1)) {
    if (best.run.day.empty())
      page.allTime = std::move(best);
    else
      page.days.push_back(std::move(best));
  }
  page.last = store.PlayerRuns(page.name, kPlayerLastRuns);
  if (!page.claimed && page.last.empty()) return std::nullopt;
  return page;
}

std::optional<std::vector<std::string>> SearchPlayers(ScoreStore& store, std::string_view prefix,
                                                      int32_t limit) {
  if (prefix.size() > kMaxSearchBytes) return std::nullopt;
  const std::optional<std::string> key = NameSearchKey(prefix);
  if (!key) return std::nullopt;
  return store.FindNames(*key, limit);
}
