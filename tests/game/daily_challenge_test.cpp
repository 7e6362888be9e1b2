// The daily challenge: every player gets the same stages on a day, whatever
// happened in the stages before; its best score lives in daily.txt and the
// ordinary best score is never touched.
#include "game/daily_challenge.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "game/game_state.h"
#include "game/run_program.h"
#include "platform/headless/headless.h"
#include "platform/input/keys.h"
#include "platform/saves/daily_file.h"
#include "platform/saves/hiscore_file.h"
#include "platform/screen_text.h"
#include "tests/support/replay_run.h"
#include "tests/support/temp_directory.h"
#include "tests/support/test_player.h"

namespace {

// The pause hook gets only a length in milliseconds; 10 marks a poll of the menus and 90 a tick of
// a stage, which is how the hooks below know where the program is.
constexpr int32_t kMenuPollMs = 10;
constexpr int32_t kTickMs = 90;
// Counted from 0: six lines are skipped, so the first one kept is row 7 and the last is row 6 + 18
// = 24.
constexpr int kFieldFirstLine = 6;  // rows 7 to 24 of the screen: the play field
constexpr int kFieldLines = 18;

bool Shows(const char* text) {
  return ScreenText().find(text) != std::string::npos;
}

// Cuts the play field out by counting newlines, so runs are compared without the rows around it.
// The screen text must have a newline after each row up to 24: a failed find gives npos, and npos
// + 1 wraps to 0, the start of the text.
std::string FieldLines() {
  std::string text = ScreenText();
  size_t start = 0;
  for (int line = 0; line < kFieldFirstLine; ++line) start = text.find('\n', start) + 1;
  size_t end = start;
  for (int line = 0; line < kFieldLines; ++line) end = text.find('\n', end) + 1;
  return text.substr(start, end - start);
}

// stage2Field stays empty when the run never reaches stage 2.
struct DailyRun {
  std::string stage2Field;  // as stage 2 starts
  int32_t score = 0;
  int32_t hiScoreShown = 0;
};

// One daily game of `day` from a program started at `clockOrigin`: the test
// player waits `idleTicks` ticks, then plays until stage 2 starts, and quits.
DailyRun PlayDaily(const std::string& day, double clockOrigin, int idleTicks) {
  ResetProgramState();
  UseHeadlessBackend(clockOrigin);
  StartDailyChallenge(day);
  DailyRun run;
  int ticks = 0;
  int titles = 0;
  HeadlessOnPause([&](int32_t ms) {
    // The first title screen gets a space, which starts the game; titles is 2 at the next one,
    // which gets Escape and so ends the program.
    if (ms == kMenuPollMs && Shows("press space key")) {
      if (titles++ == 0) HeadlessType(kKeySpace);
      if (titles > 1) HeadlessType(kKeyEscape);
    }
    if (ms == kMenuPollMs && Shows("PICK UP or RELEASE")) HeadlessType("i");
    if (ms != kTickMs) return;
    // Ticks are counted in stage 1 only. With idleTicks 40 the player's first step comes at the
    // 41st tick, with 0 at the first.
    if (GameState.Stage == 1 && ++ticks > idleTicks) return TestPlayerStep();
    if (GameState.Stage < 2) return;
    // Taken at the first tick pause of stage 2 and kept by the empty() check, before later ticks
    // can change the field.
    if (run.stage2Field.empty()) run.stage2Field = FieldLines();
    // Has to come before the Escape below: an open dialog wants its answer, and Escape is for
    // opening it.
    if (Shows("QUIT? [Y/N]")) return HeadlessType("y");
    if (GameState.QuitConfirmed == 0) HeadlessType(kKeyEscape);
  });
  RunProgram();
  // The hook refers to this function's local variables, so it must be gone before they are.
  HeadlessOnPause(nullptr);
  run.score = GameState.Score;
  run.hiScoreShown = GameState.HiScore;
  // An empty day turns the daily mode off again; the mode would otherwise outlast this run.
  StartDailyChallenge("");
  return run;
}

TEST(DailyChallengeTest, DaysAreReadOnlyWhenTheyAreDates) {
  // Numbers count days from 1970-01-01. "2026-1-013" has the ten characters of a date but its
  // dashes in the wrong places, and the leap day is accepted in 2024 but not in 2026.
  const struct {
    const char* day;
    int64_t number;  // -1: not a day
  } cases[] = {
      {"1970-01-01", 0},  {"2026-12-13", 20'800}, {"2024-02-29", 19'782},
      {"2026-02-29", -1}, {"2026-04-31", -1},     {"2026-13-01", -1},
      {"2026-00-10", -1}, {"2026-1-013", -1},     {"2026-12-13 ", -1},
      {"", -1},           {"abcd-ef-gh", -1},     {"2026/12/13", -1},
  };
  for (const auto& c : cases) {
    int64_t number = -1;
    EXPECT_EQ(DayNumber(c.day, number), c.number >= 0) << c.day;
    if (c.number >= 0) {
      EXPECT_EQ(number, c.number) << c.day;
    }
  }
  EXPECT_EQ(UtcDay(0), "1970-01-01");
  // The last second of day 20,800 still belongs to it: the time is rounded down to a day.
  EXPECT_EQ(UtcDay(20'800 * 86'400 + 86'399), "2026-12-13");
  EXPECT_NE(DailyStageSeed(20'435, 2), DailyStageSeed(20'435, 3));
  EXPECT_NE(DailyStageSeed(20'435, 2), DailyStageSeed(20'436, 2));
}

TEST(DailyChallengeTest, StageTwoIsTheSameForEveryPlayerOfTheDay) {
  TempDirectory directory;
  // The first two runs differ in clock and in 40 idle ticks, the third differs from the first in
  // nothing but its day.
  const DailyRun quick = PlayDaily("2026-12-13", 100.0, 0);
  const DailyRun slow = PlayDaily("2026-12-13", 98'765.5, 40);
  const DailyRun otherDay = PlayDaily("2026-12-14", 100.0, 0);
  // Two runs that never reached stage 2 would compare equal, both being empty.
  ASSERT_FALSE(quick.stage2Field.empty());
  ASSERT_FALSE(slow.stage2Field.empty());
  EXPECT_EQ(quick.stage2Field, slow.stage2Field);
  EXPECT_NE(quick.stage2Field, otherDay.stage2Field);
}

TEST(DailyChallengeTest, TheDaysBestIsKeptInItsOwnFileAndHiscoreIsUntouched) {
  TempDirectory directory;
  const std::string hiscore = HiScoreFileBytes(5000);
  std::ofstream(kHiScoreFileName, std::ios::binary) << hiscore;
  std::ofstream(kDailyFileName, std::ios::binary) << DailyFileBytes("2026-12-12", 9999);

  const DailyRun first = PlayDaily("2026-12-13", 100.0, 0);
  ASSERT_GT(first.score, 0);
  // The file held 9999 for the day before; had that carried over, it would be shown here instead
  // of the score.
  EXPECT_EQ(first.hiScoreShown, first.score);  // the day had no best yet
  EXPECT_EQ(ReadWholeFile(kDailyFileName), DailyFileBytes("2026-12-13", first.score));
  EXPECT_EQ(ReadWholeFile(kHiScoreFileName), hiscore);

  // A lower score of the same day leaves the day's best as it is.
  SaveDailyBest("2026-12-13", first.score - 10);
  EXPECT_EQ(LoadDailyBest("2026-12-13"), first.score);
  // The file holds a best for the 13th, and asking for another day gives 0.
  EXPECT_EQ(LoadDailyBest("2026-12-14"), 0);
  const DailyRun again = PlayDaily("2026-12-13", 200.0, 0);
  // Not an exact match, as this run may beat the stored best.
  EXPECT_GE(again.hiScoreShown, first.score);
  EXPECT_EQ(ReadWholeFile(kHiScoreFileName), hiscore);
}

TEST(DailyChallengeTest, ADailyGameRecordsItsDayAndReplaysAsIt) {
  TempDirectory directory;
  StartDailyChallenge("2026-12-13");
  // This hook never quits: after stage 1 the player makes no more moves and the game is left to
  // end by itself.
  std::vector<RecordedGame> games = RecordRun(100.0, [titles = 0](int32_t ms) mutable {
    if (ms == kMenuPollMs && Shows("press space key")) {
      HeadlessType(titles++ == 0 ? kKeySpace : kKeyEscape);
    }
    if (ms == kMenuPollMs && Shows("PICK UP or RELEASE")) HeadlessType("i");
    if (ms == kTickMs && GameState.Stage == 1) TestPlayerStep();
  });
  // Turned off before the replay, so the day found in it can come only from the recording.
  StartDailyChallenge("");
  ASSERT_EQ(games.size(), 1u);
  ReplayedGame replayed;
  const RunOutcome outcome = ReplayRecording(games[0].recording, replayed);
  EXPECT_TRUE(replayed.whole) << replayed.reason;
  EXPECT_EQ(replayed.day, "2026-12-13");
  EXPECT_EQ(FormatOutcome(outcome), FormatOutcome(games[0].outcome));
  EXPECT_EQ(DailyChallengeDay(), "");  // the replay leaves the program's own mode
}

}  // namespace
