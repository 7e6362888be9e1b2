/*
 * Decides whether a run may use a claimed name, words the refusals, and makes new claims. It keeps
 * no state: the caller looks up the owner and stores the claim.
 */
#include "server/name_claims.h"

#include "server/player_secret.h"

namespace {

std::string Quoted(std::string_view name) {
  return "\"" + std::string(name) + "\"";
}

}  // namespace

std::string ClaimRefusal(const PlayerName& player, const std::optional<NameClaim>& owner,
                         std::string_view secret) {
  // Empty means go ahead: nobody owns the name, or the secret fits.
  if (!owner || SecretMatches(secret, owner->secretHash)) return "";
  // If "Tom" is owned and "Torn" is sent, the text is: the name "Torn" reads as "Tom", which
  // belongs to another player.
  const std::string name =
      owner->name == player.name
          ? "the name " + Quoted(player.name)
          : "the name " + Quoted(player.name) + " reads as " + Quoted(owner->name) + ", which";
  if (!secret.empty())
    return name + " belongs to another player; the secret sent is not its secret";
  return name + " belongs to another player; send it with its secret (a lost secret cannot be " +
         "replaced: choose another name)";
}

std::string TakenRefusal(const PlayerName& player) {
  return "the name " + Quoted(player.name) +
         " was claimed a moment ago by another player; choose another name";
}

NewClaim MakeClaim(const PlayerName& player, int64_t now) {
  std::string secret = NewPlayerSecret();
  NameClaim claim{player.skeleton, player.name, NameSearchKey(player.name).value_or(player.name),
                  PlayerSecretHash(secret), now};
  // The claim holds only the hash; the secret itself exists nowhere but in this result.
  return {std::move(claim), std::move(secret)};
}
