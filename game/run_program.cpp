/*
 * Runs one session: the random seed, the screen and the best score are set up once, then each
 * round goes through title, instructions and game. GameState carries the best score from game to
 * game. Escape at the title breaks out before a recording is begun.
 */
#include "game/run_program.h"

#include <string>

#include "game/best_score.h"
#include "game/daily_challenge.h"
#include "game/flow.h"
#include "game/game_recording.h"
#include "game/game_state.h"
#include "game/screens/instructions_screen.h"
#include "game/screens/title_screen.h"
#include "platform/platform.h"
#include "platform/saves/daily_file.h"

namespace {

// A daily challenge shows and keeps the day's best score, never the
// ordinary one.
void LoadBestScore() {
  const std::string& day = DailyChallengeDay();
  if (day.empty()) {
    LoadHiScore();
  } else {
    GameState.HiScore = LoadDailyBest(day);
  }
}

void SaveBestScore() {
  // Equality means this game reached or tied the best, since the tally raises HiScore whenever
  // Score passes it.
  if (GameState.Score == GameState.HiScore) KeepBestScore(GameState.HiScore);
}

}  // namespace

int RunProgram() {
  SeedRandom(ClockSeconds());
  OpenCellScreen();
  LoadBestScore();
  do {
    ShowTitleScreen();
    if (GameState.TitleChoice == kTrue) break;
    ShowInstructionsScreen();
    BeginGameRecording();
    PlayGame();
    EndGameRecording();
    SaveBestScore();
  } while (GameState.TitleChoice == 0);
  EmptyKeyQueue();
  return 0;
}
