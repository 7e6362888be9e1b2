// The title screen, the instructions screen and the quit dialog: what they
// draw, which keys end them, and what the dialog leaves behind.
#include "game/screens/instructions_screen.h"
#include "game/screens/title_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_state.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/screen_text.h"
#include "tests/support/screen_backdrop.h"

namespace {

// A colour map of the full screen in the form ScreenForegrounds and ScreenBackgrounds give: 30
// rows of 40 cells, one hex digit per cell and a line break after each row. 'f' stands for colour
// 15.
std::string Uniform(char digit) {
  std::string screen;
  for (int row = 0; row < 30; ++row) screen += std::string(40, digit) + "\n";
  return screen;
}

// Queues the strings in order, one key each; a two-character string such as "\xffH" is a single
// extended key, not two.
void TypeAll(const std::vector<std::string>& keys) {
  for (const std::string& key : keys) HeadlessType(key);
}

// The bar at the end of each row keeps the trailing blanks visible and safe from editors that trim
// them. Unbarred turns the text into the form ScreenText returns, so edit it with the bars in
// column 41.
const char* const kTitleScreen = R"(
                                        |
                                        |
                                        |
                                        |
                                        |
                                        |
                                        |
                                        |
    QQQ   U   U  EEEEE  N   N  K   K    |
   Q   Q  U   U  E      NN  N  K  K     |
   Q   Q  U   U  EEEE   N N N  KKK      |
   Q  Q   U   U  E      N  NN  K  K     |
    QQ Q   UUU   EEEEE  N   N  K   K    |
                                        |
                                        |
                                        |
      *** free movement version ***     |
                                        |
                                        |
                                        |
                                        |
                                        |
            press space key             |
                                        |
                                        |
                                        |
                                        |
                                        |
                                        |
                                        |
)";

// Barred like the title screen. It holds characters only; their colours are in the map that
// follows, and the two must be changed together.
const char* const kInstructionsScreen = R"(
                                        |
   ┌┬┬┬┬┬┬┬┬┬┬┐      -  updated -       |
        │                               |
       ┌┴┐          QUENK can move      |
    ←- / \ -→                           |
        ↑               FREELY          |
        |                               |
        ↓           in this version     |
                                        |
 ────────────────────────────────────── |
                                        |
   │                use SPACE KEY to    |
   │                                    |
   │               PICK UP or RELEASE   |
   │                                    |
   │  B C D E        the letter and     |
  ┌┴┐                                   |
  \A/             DROP it on the TRUCK  |
                                        |
   __█               alphabetically     |
   O O                                  |
 ────────────────────────────────────── |
                                        |
    Move other letters first if they    |
      block your way to the truck       |
                                        |
 When QUENK is at the highest position, |
      it can't release the letter.      |
             be careful !               |
                                        |
)";

// The `1 +` skips the line break right after the opening parenthesis, so the map starts with row 1
// and can be compared without Unbarred. Blank cells have a colour too: in row 16 the letters B, C,
// D and E stand at columns 7, 9, 11 and 13 with c, b, a and e, and the blanks before them carry
// the same digits.
const char* const kInstructionsForegrounds = 1 + R"(
ffffffffffffffffffffffffffffffffffffffff
fff777777777777fffffffffffffffffffffffff
ffffffff8fffffffffffffffffffffffffffffff
fffffff777ffffffffffffffffffffffffffffff
fffffff777ffffffffffffffffffffffffffffff
ffffffffffffffffffffffffffffffffffffffff
ffffffffffffffffffffffffffffffffffffffff
ffffffffffffffffffffffffffffffffffffffff
ffffffffffffffffffffffffffffffffffffffff
ffffffffffffffffffffffffffffffffffffffff
ffffffffffffffffffffffffffffffffffffffff
fff8ffffffffffffffffffffffffffffffffffff
fff8ffffffffffffffffffffffffffffffffffff
fff8ffffffffffffffffffffffffffffffffffff
fff8ffffffffffffffffffffffffffffffffffff
fff8cccbbaaeefffffffffffffffffffffffffff
ff777fffffffffffffffffffffffffffffffffff
ff7d7fffffffffffffffffffffffffffffffffff
ffffffffffffffffffffffffffffffffffffffff
fffffbffffffffffffffffffffffffffffffffff
fff000ffffffffffffffffffffffffffffffffff
ffffffffffffffffffffffffffffffffffffffff
ffffffffffffffffffffffffffffffffffffffff
ffffffffffffffffffffffffffffffffffffffff
ffffffffffffffffffffffffffffffffffffffff
ffffffffffffffffffffffffffffffffffffffff
ffffffffffffffffffffffffffffffffffffffff
ffffffffffffffffffffffffffffffffffffffff
ffffffffffffffffffffffffffffffffffffffff
ffffffffffffffffffffffffffffffffffffffff
)";

using MenuScreensTest = HeadlessScreenTest;

TEST_F(MenuScreensTest, TitleScreenClearsToBlueAndShowsTheBanner) {
  // Fills the screen with dots first, so a cell the title screen failed to clear would show up in
  // the comparison.
  DrawDottedBackdrop(2);
  // The key has to be waiting before the call, as ShowTitleScreen returns only after a space or
  // Escape.
  HeadlessType(" ");
  ShowTitleScreen();
  EXPECT_EQ(ScreenText(), Unbarred(kTitleScreen));
  EXPECT_EQ(ScreenForegrounds(), Uniform('f'));
  EXPECT_EQ(ScreenBackgrounds(), Uniform('9'));
}

// Keys waiting are taken one per 10 ms poll; only a one-character space or
// Escape ends the wait, and what is left stays queued.
TEST_F(MenuScreensTest, TitleScreenKeys) {
  // The time is 10 ms for each key taken, the last one included: seven ignored keys and a space
  // make 80. With Escape and then space queued, only the first is taken, which gives 10 ms and
  // leaves the space.
  const struct {
    const char* name;
    std::vector<std::string> typed;
    int32_t titleChoice;
    int64_t elapsedMs;
    std::string leftInQueue;
  } cases[] = {
      {"space plays", {" "}, 0, 10, ""},
      {"Escape leaves", {"\x1b"}, -1, 10, ""},
      {"other keys do nothing", {"a", "Y", "1", "\r", "\xffH", "\xffP", "\xffk", " "}, 0, 80, ""},
      {"Escape after a letter", {"q", "\x1b"}, -1, 20, ""},
      {"the first of two ends it", {"\x1b", " "}, -1, 10, " "},
      {"space then Escape", {" ", "\x1b"}, 0, 10, "\x1b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UseHeadlessBackend();
    // Neither of the two results, 0 and -1, so a choice that was never set cannot pass.
    GameState.TitleChoice = 7;
    TypeAll(c.typed);
    ShowTitleScreen();
    EXPECT_EQ(GameState.TitleChoice, c.titleChoice);
    EXPECT_EQ(HeadlessNowMs(), c.elapsedMs);
    // TakeKey gives an empty string when the queue is empty, which is what most cases expect.
    EXPECT_EQ(TakeKey(), c.leftInQueue);
  }
}

TEST_F(MenuScreensTest, TitleScreenWaitsForAKeyTypedLater) {
  // The arrow is taken and ignored while the wait goes on; Escape at 55 ms falls between two polls
  // and is seen at the next one.
  HeadlessTypeAt(30, "\xffM");
  HeadlessTypeAt(55, "\x1b");
  ShowTitleScreen();
  EXPECT_EQ(GameState.TitleChoice, -1);
  EXPECT_EQ(HeadlessNowMs(), 70) << "taken at the poll at 60 ms, then one more pause";
}

TEST_F(MenuScreensTest, InstructionsScreenOnTheTitleColours) {
  // The title screen runs first because the instructions are drawn in the colours it leaves
  // behind; the blue background checked below comes from there.
  HeadlessType(" ");
  ShowTitleScreen();
  HeadlessType("x");
  ShowInstructionsScreen();
  EXPECT_EQ(ScreenText(), Unbarred(kInstructionsScreen));
  EXPECT_EQ(ScreenForegrounds(), kInstructionsForegrounds);
  EXPECT_EQ(ScreenBackgrounds(), Uniform('9'));
  // Cleared once the screen has been shown, which is what keeps it from coming up again.
  EXPECT_EQ(ShowInstructions, 0);
}

// Any key ends the screen and is consumed; the pause comes before each poll.
TEST_F(MenuScreensTest, InstructionsScreenKeys) {
  // Since the pause comes first, even a key already waiting costs 10 ms. A key typed at 5 ms is
  // taken at the poll at 10, one typed at 35 at the poll at 40.
  const struct {
    const char* name;
    std::vector<std::string> typed;
    int64_t typedAtMs;
    int64_t elapsedMs;
    std::string leftInQueue;
  } cases[] = {
      {"a waiting space", {" "}, 0, 10, ""},
      {"a letter", {"x"}, 0, 10, ""},
      {"an arrow", {"\xffH"}, 0, 10, ""},
      {"only the first of two", {"\x1b", "y"}, 0, 10, "y"},
      {"typed during the first pause", {"n"}, 5, 10, ""},
      {"typed later", {"\xffk"}, 35, 40, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UseHeadlessBackend();
    // The case before this one left it at 0, and the screen would then return at once without
    // taking a key.
    ShowInstructions = -1;
    // Keys typed at the same moment keep their order, so "\x1b" is taken and "y" stays.
    for (const std::string& key : c.typed) HeadlessTypeAt(c.typedAtMs, key);
    ShowInstructionsScreen();
    EXPECT_EQ(HeadlessNowMs(), c.elapsedMs);
    EXPECT_EQ(TakeKey(), c.leftInQueue);
  }
}

TEST_F(MenuScreensTest, InstructionsShowOnlyOncePerRun) {
  HeadlessType("x");
  ShowInstructionsScreen();
  ASSERT_EQ(ShowInstructions, 0);

  // A backdrop unlike the instructions, so that anything drawn by the second call would change the
  // text.
  DrawDottedBackdrop(9);
  const std::string before = ScreenText();
  HeadlessType(" ");
  ShowInstructionsScreen();
  // The 10 ms are those of the first call; the second returns without a pause, a drawing or a look
  // at the queue.
  EXPECT_EQ(HeadlessNowMs(), 10) << "no pause the second time";
  EXPECT_EQ(ScreenText(), before);
  EXPECT_EQ(TakeKey(), " ") << "the key is left for the title screen";
}

}  // namespace
