#include "game/best_score.h"

#include <string>

#include "game/daily_challenge.h"
#include "game/game_state.h"
#include "platform/saves/daily_file.h"
#include "platform/saves/hiscore_file.h"
#include "platform/saves/hiscore_reader.h"

namespace {

void (*scoreNotKept)(const char* file, int error) = nullptr;

}  // namespace

void LoadHiScore() {
  GameState.HiScore = LoadStoredHiScore();
}

// A game ended from outside (a logout, a closed terminal) keeps the best
// score it reached, unless the file already holds as much.
void SaveRunningBestScore() {
  if (GameState.Score != GameState.HiScore) return;
  if (DailyChallengeDay().empty()) {
    const std::string content = ReadStoredHiScore();
    if (!content.empty() && ReadHiScoreItems(content) >= GameState.Score) return;
  }
  KeepBestScore(GameState.Score);
}

void SetScoreNotKeptReport(void (*report)(const char* file, int error)) {
  scoreNotKept = report;
}

void KeepBestScore(int32_t value) {
  const std::string& day = DailyChallengeDay();
  const int error = day.empty() ? SaveHiScore(value) : SaveDailyBest(day, value);
  if (error != 0 && scoreNotKept)
    scoreNotKept(day.empty() ? kHiScoreFileName : kDailyFileName, error);
}
