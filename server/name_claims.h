// Names that belong to their players, without passwords: the first run
// taken under a name claims it, and its answer carries a fresh secret; later
// runs under that name, or any name that reads alike, must carry the secret.
// A lost secret cannot be replaced: the name stays taken.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "server/player_name.h"
#include "server/score_store.h"

// The refusal (for a 403) of a run under `player` sent with `secret` (empty
// when none was sent), `owner` holding the name's claim if any; empty when
// the run may go ahead.
std::string ClaimRefusal(const PlayerName& player, const std::optional<NameClaim>& owner,
                         std::string_view secret);

// The refusal when another player's claim came first.
std::string TakenRefusal(const PlayerName& player);

struct NewClaim {
  NameClaim claim;     // what the store keeps
  std::string secret;  // what the player alone is given
};

NewClaim MakeClaim(const PlayerName& player, int64_t now);
