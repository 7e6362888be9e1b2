// The status lines, the stage-clear tally and the time-over banner.
#include "game/screens/status_lines.h"
#include "game/screens/stage_clear_tally.h"
#include "game/screens/time_over_banner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <vector>

#include "game/game_state.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/screen_text.h"
#include "tests/support/screen_backdrop.h"

namespace {

// The screen is read back as hex digits, so this value stands behind the literal '2' rows expected
// below. It must differ from 15, the lit clock colour, or a blinking clock would look the same in
// both phases.
constexpr int32_t kStageBackground = 2;

// Columns are counted from 1 and both ends are included, as on the screen: columns 10 to 18 become
// substr(9, 9). The cut counts bytes, so it fits only lines made of single-byte characters.
std::string Columns(const std::string& line, int32_t first, int32_t last) {
  return line.substr(static_cast<size_t>(first - 1), static_cast<size_t>(last - first + 1));
}

// A run of cells in foreground 15, which ScreenForegrounds writes as the hex digit f.
std::string F(size_t count) {
  return std::string(count, 'f');
}

// A cell's colour holds the foreground in the low bits and the background times 256 above it. For
// grey on this background that is 7 + 512 = 519, and the mask leaves 7.
int32_t ForegroundAt(int32_t row, int32_t column) {
  return ReadColour(row, column) & 15;
}

// A stage as DrawStageScene leaves it: the background drawn, the clock colour
// equal to it.
class StatusLinesTest : public HeadlessScreenTest {
 protected:
  void SetUp() override {
    HeadlessScreenTest::SetUp();
    DrawDottedBackdrop(kStageBackground);
    GameState.BackgroundColour = kStageBackground;
    // The clock starts out in the background colour, so digits found in 15 later prove that a
    // redraw changed it.
    GameState.TimeColour = kStageBackground;
  }
};

// The expected values are those of the pad put in front of the number and the last `width`
// characters kept. For -5 that is "0000000-5" cut to "000000-5", the sign staying next to its
// digit. Each pad is one character shorter than the width, so a single digit fills the field
// exactly.
TEST(FixedWidthNumber, KeepsTheRightmostCharacters) {
  const struct {
    int32_t value;
    std::string_view pad;
    size_t width;
    std::string expected;
  } cases[] = {
      {0, "0000000", 8, "00000000"},
      {1000, "0000000", 8, "00001000"},
      {123456789, "0000000", 8, "23456789"},
      {-5, "0000000", 8, "000000-5"},
      {5, "00", 3, "005"},
      {999, "00", 3, "999"},
      {7, "0", 2, "07"},
      {99, "0", 2, "99"},
      {0, "   ", 4, "   0"},
      {9990, "   ", 4, "9990"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FixedWidthNumber(c.value, c.pad, c.width), c.expected) << c.value;
  }
}

TEST_F(StatusLinesTest, DrawsBothLinesOnTheStageBackground) {
  GameState.Score = 0;
  GameState.HiScore = 1000;
  GameState.TimeLeft = 69;
  GameState.Stage = 1;
  GameState.TimeBonus = 7;
  // With -1 the time-bonus note is drawn after the clock; with 0 the same columns are blanked
  // instead.
  DrawStatusLines(-1);

  const std::string text = ScreenText();
  const std::string foregrounds = ScreenForegrounds();
  EXPECT_EQ(LineOf(text, 2), ".Score  00000000.... Hi-Score  00001000.");
  // The sevens are backdrop cells that the status line must leave alone: column 1, the four dots
  // between the scores, and column 40. The blanks inside the texts are drawn too, so they count
  // among the f cells.
  EXPECT_EQ(LineOf(foregrounds, 2), "7" + F(15) + "7777" + F(19) + "7");
  EXPECT_EQ(LineOf(text, 29), ".Time 069 +7 sec" + std::string(15, '.') + "Stage 01.");
  // The note " +7 sec" ends at column 16, so the f run covers the eight columns of "Time 069" and
  // the seven of the note, and the backdrop shows again from column 17.
  EXPECT_EQ(LineOf(foregrounds, 29), "7" + F(15) + std::string(15, '7') + F(8) + "7");
  for (int32_t row = 1; row <= 30; ++row) {
    EXPECT_EQ(LineOf(ScreenBackgrounds(), row), std::string(40, '2')) << "row " << row;
  }
  EXPECT_EQ(ReadColour(30, 40), 7 + 256 * kStageBackground) << "nothing drawn past row 29";
}

// A number too long for its field loses its leading digits and never widens the line: the largest
// int32_t, 2147483647, shows as 47483647 and stage 123 as 23.
TEST_F(StatusLinesTest, LongNumbersShowTheirLastDigits) {
  GameState.Score = 123456789;
  GameState.HiScore = 2147483647;
  GameState.TimeLeft = 999;
  GameState.Stage = 123;
  DrawStatusLines(0);
  EXPECT_EQ(LineOf(ScreenText(), 2), ".Score  23456789.... Hi-Score  47483647.");
  EXPECT_EQ(LineOf(ScreenText(), 29), ".Time 999        ..............Stage 23.");
}

// The digits are drawn at every redraw, visible or not; only their colour
// blinks, and only while 1 to 9 seconds are left on an uncleared stage.
TEST_F(StatusLinesTest, ClockBlinksInTheLastNineSeconds) {
  // The rows are successive redraws that share one clock colour, so their order matters. From 15,
  // the first redraw at 9 seconds turns it to the background and the next one back to 15. At 0 or
  // 10 seconds, or once the stage is cleared, it is 15 whatever it was before.
  const struct {
    int32_t timeLeft;
    int32_t stageCleared;
    int32_t colour;
  } redraws[] = {
      {10, 0, 15},
      {10, 0, 15},
      {9, 0, kStageBackground},
      {9, 0, 15},
      {8, 0, kStageBackground},
      {8, 0, 15},
      {1, 0, kStageBackground},
      {0, 0, 15},
      {0, 0, 15},
      {5, 0, kStageBackground},
      {5, -1, 15},
      {5, -1, 15},
      {5, -1, 15},
  };
  int redraw = 0;
  for (const auto& r : redraws) {
    GameState.TimeLeft = r.timeLeft;
    GameState.StageCleared = r.stageCleared;
    DrawStatusLines(0);
    SCOPED_TRACE(testing::Message() << "redraw " << redraw++ << " with " << r.timeLeft);
    EXPECT_EQ(GameState.TimeColour, r.colour);
    for (int32_t column = 7; column <= 9; ++column) EXPECT_EQ(ForegroundAt(29, column), r.colour);
    // The cells on both sides of the digits stay at 15, so the blink must not spread to the label
    // or to the columns of the note.
    EXPECT_EQ(ForegroundAt(29, 6), 15);
    EXPECT_EQ(ForegroundAt(29, 10), 15);
    // Room for three digits and the terminating null, enough for the times in the table.
    char digits[4];
    std::snprintf(digits, sizeof digits, "%03d", r.timeLeft);
    EXPECT_EQ(Columns(LineOf(ScreenText(), 29), 7, 9), digits);
  }
}

TEST_F(StatusLinesTest, BonusNoteTakesItsColumnsAndIsErased) {
  const struct {
    int32_t bonus;
    std::string columns10To18;
  } cases[] = {
      {5, " +5 sec##"},
      {9, " +9 sec##"},
      {10, " +10 sec#"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bonus);
    MoveCursor(29, 10);
    // Nine marks cover one column more than the longest note, so both a note that is too long and
    // an erasure that is too wide would show.
    PutText("#########");
    GameState.TimeBonus = c.bonus;
    DrawStatusLines(-1);
    EXPECT_EQ(Columns(LineOf(ScreenText(), 29), 10, 18), c.columns10To18);
    // Erasing writes eight blanks, columns 10 to 17, whatever the length of the note was. That is
    // enough for " +10 sec", and the mark in column 18 survives.
    DrawStatusLines(0);
    EXPECT_EQ(Columns(LineOf(ScreenText(), 29), 10, 18), "        #");
  }
}

// What the tally shows and holds at each of its pauses.
struct TallyPause {
  int32_t ms;
  int32_t timeLeft;
  int32_t score;
  int32_t hiScore;
  std::string row17;  // columns 13-30
  // The score as drawn in row 2, kept apart from `score` so that a score added but not yet redrawn
  // at the pause would be noticed.
  std::string shownScore;
};

// Comparing whole vectors of pauses needs this operator, and the one below makes a mismatch
// readable. A new field has to go into both, or a difference in it would pass unseen or
// unexplained.
bool operator==(const TallyPause& a, const TallyPause& b) {
  return a.ms == b.ms && a.timeLeft == b.timeLeft && a.score == b.score && a.hiScore == b.hiScore &&
         a.row17 == b.row17 && a.shownScore == b.shownScore;
}

std::ostream& operator<<(std::ostream& out, const TallyPause& p) {
  return out << "{" << p.ms << " ms, TimeLeft " << p.timeLeft << ", Score " << p.score
             << ", HiScore " << p.hiScore << ", row 17 \"" << p.row17 << "\", shown "
             << p.shownScore << "}";
}

class TallyTest : public StatusLinesTest {
 protected:
  // Runs the tally for a stage cleared with `timeLeft` seconds on the clock.
  std::vector<TallyPause> Tally(int32_t timeLeft) {
    // A cleared stage holds the clock at 15, even when the countdown passes through 9 to 1
    // seconds.
    GameState.StageCleared = -1;
    GameState.TimeLeft = timeLeft;
    GameState.Stage = 3;
    DrawStatusLines(0);  // as the stage's last tick left them
    std::vector<TallyPause> pauses;
    // The hook has to be in place before the tally starts, since the first pause comes before any
    // second is counted. Each pause is recorded with the state and the screen as they stand at
    // that moment.
    HeadlessOnPause([&](int32_t ms) {
      const std::string text = ScreenText();
      pauses.push_back({ms, GameState.TimeLeft, GameState.Score, GameState.HiScore,
                        Columns(LineOf(text, 17), 13, 30), Columns(LineOf(text, 2), 9, 16)});
      // Once one pause finds the clock in another colour this stays false, so one check at the end
      // speaks for the whole tally.
      clockSteady_ = clockSteady_ && ForegroundAt(29, 7) == 15;
    });
    TallyStageClear();
    return pauses;
  }
  bool clockSteady_ = true;
};

TEST_F(TallyTest, TwoHundredAndThreeSecondsTakeFiveSteps) {
  GameState.Score = 50;
  GameState.HiScore = 1500;
  // Seconds go in the largest step of 100, 10 or 1 that still fits: 203, 103, 3, 2, 1, 0, with no
  // step of 10. Each second is worth 10 points. The high score stays at 1500 while the score is
  // 1050 and follows it from 2050 on.
  const std::vector<TallyPause> expected = {
      {500, 203, 50, 1500, " Time x 10 = 2030 ", "00000050"},
      {100, 103, 1050, 1500, " Time x 10 = 1030 ", "00001050"},
      {100, 3, 2050, 2050, " Time x 10 =   30 ", "00002050"},
      {100, 2, 2060, 2060, " Time x 10 =   20 ", "00002060"},
      {100, 1, 2070, 2070, " Time x 10 =   10 ", "00002070"},
      {100, 0, 2080, 2080, " Time x 10 =    0 ", "00002080"},
      {1000, 0, 2080, 2080, " Time x 10 =    0 ", "00002080"},
  };
  EXPECT_EQ(Tally(203), expected);
  // 500 ms before the first step, five steps of 100 ms and 1000 ms at the end.
  EXPECT_EQ(HeadlessNowMs(), 2000);
  EXPECT_TRUE(clockSteady_) << "the clock never blinks during the tally";
  EXPECT_EQ(LineOf(ScreenText(), 29), ".Time 000        ..............Stage 03.");
}

TEST_F(TallyTest, NoSecondsLeftDrawsThePanelAndAddsNothing) {
  GameState.Score = 340;
  GameState.HiScore = 1000;
  // Without steps only the opening and the closing pause remain, and the amount is drawn as 0 all
  // the same.
  const std::vector<TallyPause> expected = {
      {500, 0, 340, 1000, " Time x 10 =    0 ", "00000340"},
      {1000, 0, 340, 1000, " Time x 10 =    0 ", "00000340"},
  };
  EXPECT_EQ(Tally(0), expected);

  // Adding 1 to the literal skips the line break after its opening, so that row 1 of the screen is
  // the first line of the text.
  const char* kPanel = 1 + R"(
........................................
.Score  00000340.... Hi-Score  00001000.
........................................
........................................
........................................
........................................
........................................
........................................
........................................
........................................
..............             .............
.............. Stage Clear .............
..............             .............
........................................
........................................
............                 ...........
............ Time x 10 =    0 ..........
............                 ...........
........................................
........................................
........................................
........................................
........................................
........................................
........................................
........................................
........................................
........................................
.Time 000        ..............Stage 03.
........................................
)";
  EXPECT_EQ(ScreenText(), kPanel);
  // The amount line reaches column 30, one column further than the blank rows 16 and 18 around it.
  EXPECT_EQ(LineOf(ScreenForegrounds(), 17), "777777777777ffffffffffffffffff7777777777");
  EXPECT_EQ(LineOf(ScreenBackgrounds(), 17), std::string(40, '2'));
}

// 999 seconds: nine steps of 100, nine of 10, nine of 1, 9990 points.
TEST_F(TallyTest, NineHundredNinetyNineSecondsTakeTwentySevenSteps) {
  // The score starts above the high score, so the high score has to follow it at every step.
  GameState.Score = 20000;
  GameState.HiScore = 5000;
  const std::vector<TallyPause> pauses = Tally(999);
  // One opening pause, 27 steps and one closing pause. The loop below indexes up to 27, so a wrong
  // size has to end the test here.
  ASSERT_EQ(pauses.size(), 29u);
  EXPECT_EQ(pauses.front().ms, 500);
  EXPECT_EQ(pauses.back().ms, 1000);
  int32_t timeLeft = 999;
  // Pause 0 is the wait before the first step, so the steps begin at index 1.
  int32_t step = 1;
  for (int32_t seconds : {100, 10, 1}) {
    for (int32_t unit = 0; unit < 9; ++unit, ++step) {
      timeLeft -= seconds;
      const TallyPause& p = pauses[static_cast<size_t>(step)];
      SCOPED_TRACE(p);
      EXPECT_EQ(p.ms, 100);
      EXPECT_EQ(p.timeLeft, timeLeft);
      // Computed from the seconds already counted, not from the previous pause: after the first
      // step 899 are left, which gives 20000 + 1000 = 21000.
      EXPECT_EQ(p.score, 20000 + 10 * (999 - timeLeft));
      EXPECT_EQ(p.hiScore, p.score);
      EXPECT_EQ(p.row17, " Time x 10 = " + FixedWidthNumber(timeLeft * 10, "   ", 4) + " ");
    }
  }
  EXPECT_EQ(GameState.Score, 29990);
  EXPECT_EQ(GameState.HiScore, 29990);
  EXPECT_EQ(GameState.TimeLeft, 0);
  EXPECT_EQ(HeadlessNowMs(), 500 + 27 * 100 + 1000);
}

// The banner blanks rows 4 to 26 and leaves the rows above and below, where the status lines are,
// as they were.
TEST_F(StatusLinesTest, TimeOverBannerCoversThePlayFieldOnly) {
  ShowTimeOver();
  EXPECT_EQ(HeadlessNowMs(), 3000);
  const char* kBanner = 1 + R"(
........................................
........................................
........................................
                                    ....
                                    ....
                                    ....
                                    ....
       TTTTT   III   M   M  EEEEE   ....
         T      I    MM MM  E       ....
         T      I    M M M  EEE     ....
         T      I    M M M  E       ....
         T     III   M   M  EEEEE   ....
                                    ....
                                    ....
                                    ....
                                    ....
        OOO   V   V  EEEEE  RRRR    ....
       O   O  V   V  E      R   R   ....
       O   O  V   V  EEEE   RRRR    ....
       O   O   V V   E      R   R   ....
        OOO     V    EEEEE  R   R   ....
                                    ....
                                     ...
                                     ...
                                     ...
                                     ...
........................................
........................................
........................................
........................................
)";
  EXPECT_EQ(ScreenText(), kBanner);
  const std::string foregrounds = ScreenForegrounds();
  EXPECT_EQ(LineOf(foregrounds, 8), std::string(36, 'f') + "7777");
  // From row 23 down the blanked area is one column wider, 37 instead of 36.
  EXPECT_EQ(LineOf(foregrounds, 23), std::string(37, 'f') + "777");
  EXPECT_EQ(LineOf(ScreenBackgrounds(), 12), std::string(40, '2'));
}

}  // namespace
