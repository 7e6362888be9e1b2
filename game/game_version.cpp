/*
 * Gives the version as a view of the QUENK_VERSION macro's text.
 */
#include "game/game_version.h"

std::string_view GameVersion() {
  return QUENK_VERSION;
}
