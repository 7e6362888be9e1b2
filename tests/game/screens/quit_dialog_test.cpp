// The quit dialog: its frame over the field, the answer keys, the clock that
// goes on blinking while it waits, and the field put back afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/screens/quit_dialog.h"
#include "game/screens/status_lines.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/screen_text.h"
#include "tests/support/screen_backdrop.h"

namespace {

constexpr int32_t kStageBackground = 6;

void PutGlyphAt(int32_t row, int32_t column, int32_t glyph, int32_t foreground) {
  SetColour(foreground);
  MoveCursor(row, column);
  PutText(std::string(1, static_cast<char>(glyph)));
}

// A stage in play with the hoist's cable, claw and a held C partly under the
// dialog, a letter and a star under it, and letters just outside it.
class QuitDialogTest : public HeadlessScreenTest {
 protected:
  void SetUp() override {
    HeadlessScreenTest::SetUp();
    DrawDottedBackdrop(kStageBackground);
    GameState.BackgroundColour = kStageBackground;
    GameState.TimeColour = kStageBackground;
    GameState.TimeLeft = 50;
    GameState.Stage = 4;
    GameState.Score = 120;
    GameState.HiScore = 1000;
    GameState.TimeBonus = 6;
    GameState.QuitConfirmed = -1;
    for (int32_t row = 12; row <= 15; ++row) PutGlyphAt(row, 25, 179, 8);
    PutGlyphAt(16, 24, '\\', 7);
    PutGlyphAt(16, 25, 'C', LetterColour('C'));
    PutGlyphAt(16, 26, '/', 7);
    PutGlyphAt(15, 16, 'A', LetterColour('A'));
    PutGlyphAt(14, 20, '*', kStarColour);
    PutGlyphAt(15, 13, 'D', LetterColour('D'));
    PutGlyphAt(17, 14, 'B', LetterColour('B'));
    PutGlyphAt(14, 27, 'E', LetterColour('E'));
    DrawStatusLines(0);
  }
};

const char* const kDialogOverField = R"(
........................................|
.Score  00000120.... Hi-Score  00001000.|
........................................|
........................................|
........................................|
........................................|
........................................|
........................................|
........................................|
........................................|
........................................|
........................│...............|
........................│...............|
.............┌───────────┐E.............|
............D│QUIT? [Y/N]│..............|
.............└───────────┘..............|
.............B..........................|
........................................|
........................................|
........................................|
........................................|
........................................|
........................................|
........................................|
........................................|
........................................|
........................................|
........................................|
.Time 050        ..............Stage 04.|
........................................|
)";

TEST_F(QuitDialogTest, FrameCoversTheFieldAndTheFieldComesBack) {
  const std::string text = ScreenText();
  const std::string foregrounds = ScreenForegrounds();
  const int32_t lastCellColour = ReadColour(16, 26) & 15;
  std::string whileOpen;
  std::string foregroundsWhileOpen;
  HeadlessOnPause([&](int32_t) {
    whileOpen = ScreenText();
    foregroundsWhileOpen = ScreenForegrounds();
  });
  HeadlessType("n");
  AskQuit();

  EXPECT_EQ(whileOpen, Unbarred(kDialogOverField));
  for (int32_t row = 14; row <= 16; ++row) {
    EXPECT_EQ(LineOf(foregroundsWhileOpen, row).substr(13, 13), std::string(13, 'f'));
  }
  EXPECT_EQ(ScreenText(), text);
  EXPECT_EQ(ScreenForegrounds(), foregrounds);
  for (int32_t row = 1; row <= 30; ++row) {
    EXPECT_EQ(LineOf(ScreenBackgrounds(), row), std::string(40, '6')) << "row " << row;
  }
  EXPECT_EQ(GameState.QuitConfirmed, 0);

  PutText("x");
  EXPECT_EQ(ReadColour(16, 27) & 15, lastCellColour)
      << "the foreground is left at the colour of the last cell put back";
}

// One key per 90 ms poll; y and Y quit, n, N and Escape play on, and every
// other key, an extended one included, is ignored.
TEST_F(QuitDialogTest, AnswerKeys) {
  const struct {
    const char* name;
    std::vector<std::string> typed;
    int32_t quitConfirmed;
    int64_t elapsedMs;
    std::string leftInQueue;
  } cases[] = {
      {"y", {"y"}, -1, 90, ""},
      {"Y", {"Y"}, -1, 90, ""},
      {"n", {"n"}, 0, 90, ""},
      {"N", {"N"}, 0, 90, ""},
      {"Escape", {"\x1b"}, 0, 90, ""},
      {"ignored keys first", {"a", " ", "\r", "\xffH", "\xffk", "y"}, -1, 540, ""},
      {"the first answer counts", {"n", "y"}, 0, 90, "y"},
      {"quit before no", {"y", "n"}, -1, 90, "n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UseHeadlessBackend();
    GameState.QuitConfirmed = -1;
    for (const std::string& key : c.typed) HeadlessType(key);
    AskQuit();
    EXPECT_EQ(GameState.QuitConfirmed, c.quitConfirmed);
    EXPECT_EQ(HeadlessNowMs(), c.elapsedMs);
    EXPECT_EQ(TakeKey(), c.leftInQueue);
  }
}

// While the dialog waits the clock stands still but its digits blink at each
// poll, and a time-bonus note on screen is erased.
TEST_F(QuitDialogTest, ClockBlinksWhileTheDialogWaits) {
  GameState.TimeLeft = 5;
  DrawStatusLines(-1);
  std::vector<int32_t> digitColours;
  std::vector<std::string> notes;
  HeadlessOnPause([&](int32_t) {
    digitColours.push_back(ReadColour(29, 7) & 15);
    notes.push_back(LineOf(ScreenText(), 29).substr(9, 8));
  });
  HeadlessTypeAt(400, "N");
  AskQuit();
  EXPECT_EQ(digitColours, (std::vector<int32_t>{15, 6, 15, 6, 15, 6}));
  EXPECT_EQ(notes, std::vector<std::string>(6, "        "));
  EXPECT_EQ(HeadlessNowMs(), 540);
  EXPECT_EQ(GameState.TimeLeft, 5);
}

}  // namespace
