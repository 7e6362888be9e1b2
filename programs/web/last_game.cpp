#include "programs/web/last_game.h"

#include "game/daily_challenge.h"
#include "game/game_state.h"
#include "platform/saves/saved_file.h"
#include "platform/web/page_recordings.h"

std::string LastGameNote(int32_t score, const std::string& day) {
  return std::to_string(score) + "\r\n" + day + "\r\n";
}

void KeepLastGame(std::string recording) {
  const std::string& day = DailyChallengeDay();
  // The recording first: a note never names a recording not yet kept. Each
  // save stores its file in the page's store before it returns; the last
  // game always replaces the one before.
  SaveGameFile(kLastGameFileName, recording, {});
  SaveGameFile(kLastGameNoteName, LastGameNote(GameState.Score, day), {});
  PageGameRecorded(day, GameState.Score);
}
