// Stage parameters, the scene and the scatter of letters and stars.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "game/game_state.h"
#include "game/stage_setup.h"
#include "platform/platform.h"
#include "platform/screen_text.h"
#include "tests/support/stage_fixture.h"

namespace {

using StageSetup = FreshProgram;

// One row of the table: the stage number held before the set-up, then the values expected after
// it.
struct StageCase {
  // SetStageParameters adds one to this, so 0 leads to stage 1. At 99 the number stays where it
  // is.
  int32_t previousStage;
  int32_t stage, letters, timeLeft, timeBonus, background;
};

TEST_F(StageSetup, ParametersAndBackgroundFollowTheStageNumber) {
  // The rows fit simple rules: three letters a stage up to 26, 40 seconds plus 10 for each letter,
  // and a bonus of stage + 4 up to 10. Stage 8 has 24 letters and 280 seconds; stage 9 would have
  // 27 letters and is held at 26, hence 300 seconds. The backgrounds 9, 6, 1, 5, 2 repeat every
  // five stages, so stage 98 has the 1 of stage 3.
  const StageCase cases[] = {
      {0, 1, 3, 70, 5, 9},      {1, 2, 6, 100, 6, 6},     {2, 3, 9, 130, 7, 1},
      {3, 4, 12, 160, 8, 5},    {4, 5, 15, 190, 9, 2},    {5, 6, 18, 220, 10, 9},
      {7, 8, 24, 280, 10, 1},   {8, 9, 26, 300, 10, 5},   {9, 10, 26, 300, 10, 2},
      {97, 98, 26, 300, 10, 1}, {98, 99, 26, 300, 10, 5}, {99, 99, 26, 300, 10, 5},
  };
  for (const StageCase& c : cases) {
    SCOPED_TRACE(c.previousStage);
    GameState.Stage = c.previousStage;
    // A value other than 65, so that the check below proves the next letter is set back to A.
    GameState.NextLetter = 70;
    SetStageParameters();
    // The scene is drawn from the stage number as already raised by the call before.
    DrawStageScene(GameState.Stage);
    EXPECT_EQ(GameState.Stage, c.stage);
    EXPECT_EQ(GameState.LetterCount, c.letters);
    EXPECT_EQ(GameState.TimeLeft, c.timeLeft);
    EXPECT_EQ(GameState.TimeBonus, c.timeBonus);
    EXPECT_EQ(GameState.NextLetter, 65);
    EXPECT_EQ(GameState.BackgroundColour, c.background);
    EXPECT_EQ(GameState.TimeColour, c.background);
  }
}

TEST_F(StageSetup, SceneWipesTheOldScreenAndNeverScrolls) {
  // A leftover glyph in the middle of the field, which the new scene has to wipe.
  PutGlyph(10, 10, 'Q');
  DrawStageScene(3);
  EXPECT_EQ(ReadGlyph(10, 10), kBlank);
  EXPECT_EQ(ReadGlyph(1, 1), kBlank);
  // White on the background of stage 3, which is 1; a blank cell carries the stage's colours too.
  EXPECT_EQ(ReadColour(1, 1), 15 + 256 * 1);
  EXPECT_EQ(ReadGlyph(3, 5), 218);  // a scroll would have moved the rail up
  // What is written next lands where it is put, in the stage's colours.
  PutText("x");
  // The last cell of the road is still in row 27. Had the write scrolled the screen, the road
  // would be in row 26 and this cell would hold what was below it.
  EXPECT_EQ(ReadGlyph(27, 40), 178);
}

// A golden screen is written from its second line on; this drops the line
// break after the opening of the raw string.
std::string Golden(const char* text) {
  return std::string(text + 1);
}

// Stage 1 for seed 1: three letters, no stars.
constexpr const char* kStage1Text = R"(
                                        
                                        
    ┌┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┐     
                                        
                                        
                                        
                                        
                                        
                                        
                                        
                                        
                                        
                                        
         C                              
         B                              
                                        
                            A           
                                        
                                        
                                        
                                        
                                    ▐███
                                     ▄▄▄
                                      ╬ 
                                     ███
                                     ███
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
                                        
                                        
                                        
)";
// One hex digit for each cell, blanks included, so a blank drawn in the wrong colour fails as
// well. The three letters stand out as b, c and d.
constexpr const char* kStage1Foregrounds = R"(
ffffffffffffffffffffffffffffffffffffffff
ffffffffffffffffffffffffffffffffffffffff
ffff7777777777777777777777777777777fffff
ffffffffffffffffffffffffffffffffffffffff
ffffffffffffffffffffffffffffffffffffffff
ffffffffffffffffffffffffffffffffffffffff
ffffffffffffffffffffffffffffffffffffffff
ffffffffffffffffffffffffffffffffffffffff
ffffffffffffffffffffffffffffffffffffffff
ffffffffffffffffffffffffffffffffffffffff
ffffffffffffffffffffffffffffffffffffffff
ffffffffffffffffffffffffffffffffffffffff
ffffffffffffffffffffffffffffffffffffffff
fffffffffbffffffffffffffffffffffffffffff
fffffffffcffffffffffffffffffffffffffffff
ffffffffffffffffffffffffffffffffffffffff
ffffffffffffffffffffffffffffdfffffffffff
ffffffffffffffffffffffffffffffffffffffff
ffffffffffffffffffffffffffffffffffffffff
ffffffffffffffffffffffffffffffffffffffff
ffffffffffffffffffffffffffffffffffffffff
ffffffffffffffffffffffffffffffffffff7777
fffffffffffffffffffffffffffffffffffff777
fffffffffffffffffffffffffffffffffffff888
fffffffffffffffffffffffffffffffffffff777
fffffffffffffffffffffffffffffffffffff777
8888888888888888888888888888888888888888
ffffffffffffffffffffffffffffffffffffffff
ffffffffffffffffffffffffffffffffffffffff
ffffffffffffffffffffffffffffffffffffffff
)";
// The truck's lower rows and the road have backgrounds of their own, while row 22 keeps the
// stage's 9 behind the truck. Solid blocks hide their background on the screen, so only this
// picture can show a wrong one.
constexpr const char* kStage1Backgrounds = R"(
9999999999999999999999999999999999999999
9999999999999999999999999999999999999999
9999999999999999999999999999999999999999
9999999999999999999999999999999999999999
9999999999999999999999999999999999999999
9999999999999999999999999999999999999999
9999999999999999999999999999999999999999
9999999999999999999999999999999999999999
9999999999999999999999999999999999999999
9999999999999999999999999999999999999999
9999999999999999999999999999999999999999
9999999999999999999999999999999999999999
9999999999999999999999999999999999999999
9999999999999999999999999999999999999999
9999999999999999999999999999999999999999
9999999999999999999999999999999999999999
9999999999999999999999999999999999999999
9999999999999999999999999999999999999999
9999999999999999999999999999999999999999
9999999999999999999999999999999999999999
9999999999999999999999999999999999999999
9999999999999999999999999999999999999999
9999999999999999999999999999999999999888
9999999999999999999999999999999999999777
9999999999999999999999999999999999999fff
9999999999999999999999999999999999999fff
1111111111111111111111111111111111111111
9999999999999999999999999999999999999999
9999999999999999999999999999999999999999
9999999999999999999999999999999999999999
)";

// Stage 4 for seed 7: twelve letters and six black stars on magenta.
constexpr const char* kStage4Text = R"(
                                        
                                        
    ┌┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┐     
                                        
                                        
                                        
                  *  *                  
                                        
                                        
          E   *    J                    
                                        
                   *                    
                                        
                        H   C           
             A   I                      
           *                            
                                        
                                        
    F                 D                 
                           B            
                                        
      L                             ▐███
                       *             ▄▄▄
                 K             G      ╬ 
                                     ███
                                     ███
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
                                        
                                        
                                        
)";
// Letter colours repeat every five letters: A, F and K are d, while B, G and L are c. Stars are 0,
// which tells them from the letters at a glance.
constexpr const char* kStage4Foregrounds = R"(
ffffffffffffffffffffffffffffffffffffffff
ffffffffffffffffffffffffffffffffffffffff
ffff7777777777777777777777777777777fffff
ffffffffffffffffffffffffffffffffffffffff
ffffffffffffffffffffffffffffffffffffffff
ffffffffffffffffffffffffffffffffffffffff
ffffffffffffffffff0ff0ffffffffffffffffff
ffffffffffffffffffffffffffffffffffffffff
ffffffffffffffffffffffffffffffffffffffff
ffffffffffefff0ffffeffffffffffffffffffff
ffffffffffffffffffffffffffffffffffffffff
fffffffffffffffffff0ffffffffffffffffffff
ffffffffffffffffffffffffffffffffffffffff
ffffffffffffffffffffffffbfffbfffffffffff
fffffffffffffdfffaffffffffffffffffffffff
fffffffffff0ffffffffffffffffffffffffffff
ffffffffffffffffffffffffffffffffffffffff
ffffffffffffffffffffffffffffffffffffffff
ffffdfffffffffffffffffafffffffffffffffff
fffffffffffffffffffffffffffcffffffffffff
ffffffffffffffffffffffffffffffffffffffff
ffffffcfffffffffffffffffffffffffffff7777
fffffffffffffffffffffff0fffffffffffff777
fffffffffffffffffdfffffffffffffcfffff888
fffffffffffffffffffffffffffffffffffff777
fffffffffffffffffffffffffffffffffffff777
8888888888888888888888888888888888888888
ffffffffffffffffffffffffffffffffffffffff
ffffffffffffffffffffffffffffffffffffffff
ffffffffffffffffffffffffffffffffffffffff
)";

TEST_F(StageSetup, Stage1ForAFixedSeed) {
  // The picture depends on the seed and on the exact sequence of random draws. One draw more or
  // less during the placement would move the items that follow, and the three pictures would no
  // longer match.
  PrepareStage(1, 1.0);
  EXPECT_EQ(ScreenText(), Golden(kStage1Text));
  EXPECT_EQ(ScreenForegrounds(), Golden(kStage1Foregrounds));
  EXPECT_EQ(ScreenBackgrounds(), Golden(kStage1Backgrounds));
}

TEST_F(StageSetup, Stage4ForAFixedSeed) {
  // Stage 4 places 2 * 4 + 12 - 2 = 18 items, the twelve letters first and then the six stars.
  PrepareStage(4, 7.0);
  EXPECT_EQ(ScreenText(), Golden(kStage4Text));
  EXPECT_EQ(ScreenForegrounds(), Golden(kStage4Foregrounds));
}

// The field as the placement sees it: glyph codes of rows 7 to 24, columns
// 4 to 35 (the outer two always blank).
using Field = std::array<std::array<int32_t, 32>, 18>;

Field ReadField() {
  Field field{};
  for (int32_t row = 0; row < 18; ++row) {
    for (int32_t column = 0; column < 32; ++column) {
      // Grid cell [0][0] is row 7, column 4 of the screen and [17][31] is row 24, column 35. The
      // extra column on each side lets the placement look at both neighbours of a cell without a
      // bounds check.
      field[row][column] = ReadGlyph(row + 7, column + 4);
    }
  }
  return field;
}

// The placement with unlimited retry, written out plainly on its own grid.
Field ReferenceField(Field field, int32_t stage, int32_t letters, double seed) {
  // Seeding here makes the reference start from the same point of the sequence as PlaceItems,
  // provided the caller used the same seed just before it.
  SeedRandom(seed);
  // The header has no increment: an item moves on only once it is placed, and a failed attempt
  // tries the same one again. Stage 2 with six letters gives 4 + 6 - 2 = 8 items, two of them
  // stars. The field must have room for every item, since nothing else ends the loop.
  for (int32_t item = 1; item <= 2 * stage + letters - 2;) {
    // The column is drawn before the row, and this order must stay, because the comparison holds
    // only if both sides use the random numbers alike.
    const auto column = static_cast<int32_t>(RandomUnit() * 30) + 1;  // 5..34 on screen
    auto& cells = field[static_cast<int32_t>(RandomUnit() * 18)];
    // Only the cell and its neighbours to the left and right have to be blank. Items may stand
    // directly above one another.
    if (cells[column - 1] != kBlank || cells[column] != kBlank || cells[column + 1] != kBlank) {
      // A failed attempt has still used up two draws, so the number of failures decides where the
      // later items land.
      continue;
    }
    // Item 1 becomes 65, the letter A; items past the last letter become stars.
    cells[column] = item <= letters ? 64 + item : kStarGlyph;
    ++item;
  }
  return field;
}

TEST_F(StageSetup, PlacementDrawsTheSameCellsAsPlainUnlimitedRetry) {
  // A nearly empty field, the first stage with all 26 letters, and one with 120 + 26 - 2 = 144
  // items, where many attempts fail.
  for (int32_t stage : {2, 9, 60}) {
    for (double seed : {1.0, 2.0, 12345.0}) {
      SCOPED_TRACE(testing::Message() << "stage " << stage << " seed " << seed);
      GameState.Stage = stage - 1;
      SetStageParameters();
      DrawStageScene(stage);
      // Taken before the placement, so that the reference starts from the same empty scene.
      const Field blank = ReadField();
      SeedRandom(seed);
      PlaceItems();
      EXPECT_EQ(ReadField(), ReferenceField(blank, stage, GameState.LetterCount, seed));
    }
  }
}

// Draws stage `stage`'s scene and fills the field with blocks (glyph 254) at
// every odd column, then takes `slots` of them away again, none next to
// another: each gap leaves exactly one admissible cell.
void DrawCrowdedField(int32_t stage, int32_t slots) {
  // One less than the stage wanted, because SetStageParameters raises it.
  GameState.Stage = stage - 1;
  SetStageParameters();
  DrawStageScene(stage);
  for (int32_t row = 7; row <= 24; ++row) {
    // Blocks at columns 5, 7, up to 33 leave single blanks between them, so no cell has a blank on
    // both sides. Column 34 is ruled out by the block at 33.
    for (int32_t column = 5; column <= 33; column += 2) PutGlyph(row, column, 254);
  }
  for (int32_t slot = 0; slot < slots; ++slot) {
    // The gaps go down column 7 first and then start again four columns to the right: slot 20 is
    // row 9, column 11. Opening column 7 frees only that cell, since the blocks at 5 and 9 still
    // rule out 6 and 8. The columns stay within the field up to 126 slots.
    PutGlyph(7 + slot % 18, 7 + 4 * (slot / 18), kBlank);
  }
}

// The few admissible cells are found only after long runs of failed
// attempts: the draws still match plain unlimited retry.
TEST_F(StageSetup, ScarceCellsStillGiveTheSameCellsAsPlainUnlimitedRetry) {
  for (double seed = 1.0; seed <= 8.0; ++seed) {
    SCOPED_TRACE(seed);
    // Stage 3 has 6 + 9 - 2 = 13 items for 13 gaps. The last item has one admissible cell among 18
    // * 30 = 540, so hundreds of failures in a row are to be expected.
    DrawCrowdedField(3, 13);
    const Field crowded = ReadField();
    SeedRandom(seed);
    PlaceItems();
    // The 9 is the letter count of stage 3 and has to change together with the stage passed to
    // DrawCrowdedField.
    EXPECT_EQ(ReadField(), ReferenceField(crowded, 3, 9, seed));
  }
}

// Applies the placement's own condition to each cell an item could be drawn for. Columns 4 and 35
// are read only as neighbours.
bool AnyAdmissibleCell() {
  for (int32_t row = 7; row <= 24; ++row) {
    for (int32_t column = 5; column <= 34; ++column) {
      if (ReadGlyph(row, column - 1) == kBlank && ReadGlyph(row, column) == kBlank &&
          ReadGlyph(row, column + 1) == kBlank) {
        return true;
      }
    }
  }
  return false;
}

// Thirty cells for 222 items: the letters and four stars fill them, and the
// placement then gives up instead of drawing for ever.
TEST_F(StageSetup, PlacementStopsOnceNoCellIsAdmissible) {
  // All 26 letters come before the stars, so of the 30 gaps four are left for the 196 stars of
  // stage 99.
  DrawCrowdedField(99, 30);
  SeedRandom(5.0);
  PlaceItems();
  // Giving up is right only when the field is full, so a placement that stopped early would fail
  // here.
  EXPECT_FALSE(AnyAdmissibleCell());
  std::array<int32_t, 256> counts{};
  for (int32_t row = 7; row <= 24; ++row) {
    for (int32_t column = 5; column <= 34; ++column) ++counts[ReadGlyph(row, column)];
  }
  for (int32_t letter = 'A'; letter <= 'Z'; ++letter) EXPECT_EQ(counts[letter], 1) << letter;
  EXPECT_EQ(counts[kStarGlyph], 4);
}

// Every letter once in its colour, stars black, all inside the field, no two
// items side by side; returns the number of stars.
int32_t CheckItems() {
  // Indexed by glyph - 64, so A is 1 and Z is 26; slot 0 stays empty.
  std::array<int32_t, 27> letters{};
  int32_t stars = 0;
  // The scan covers the whole screen, so an item placed outside the field is found and reported
  // too.
  for (int32_t row = 1; row <= 30; ++row) {
    for (int32_t column = 1; column <= 40; ++column) {
      const int32_t glyph = ReadGlyph(row, column);
      const bool letter = glyph >= 'A' && glyph <= 'Z';
      if (!letter && glyph != kStarGlyph) continue;
      EXPECT_TRUE(row >= 7 && row <= 24 && column >= 5 && column <= 34) << row << "," << column;
      // Looking to the right is enough to keep items apart: of two side by side, the left one
      // fails this check.
      EXPECT_EQ(ReadGlyph(row, column + 1), kBlank) << row << "," << column;
      if (letter) {
        ++letters[glyph - 64];
        // The remainder drops the background, which is stored times 256, and leaves the foreground
        // to compare.
        EXPECT_EQ(ReadColour(row, column) % 256, LetterColour(glyph));
      } else {
        ++stars;
        EXPECT_EQ(ReadColour(row, column) % 256, kStarColour);
      }
    }
  }
  // Letters past the stage's count must be absent, so the loop runs to 26 and not just to
  // LetterCount.
  for (int32_t k = 1; k <= 26; ++k) EXPECT_EQ(letters[k], k <= GameState.LetterCount ? 1 : 0) << k;
  return stars;
}

TEST_F(StageSetup, ItemsKeepTheirRulesAtStages1To9) {
  for (int32_t stage = 1; stage <= 9; ++stage) {
    SCOPED_TRACE(stage);
    // A different seed for each stage, 101 to 109, so that the layouts do not share one random
    // sequence.
    PrepareStage(stage, 100.0 + stage);
    // No stars at stage 1 and 16 at stage 9. With at most 42 items in the field there is room for
    // all, so the count must be exact.
    EXPECT_EQ(CheckItems(), 2 * stage - 2);
  }
}

// The most crowded stage: every letter once, and stars left out only when
// no admissible cell is left.
TEST_F(StageSetup, Stage99SetsUpForManySeeds) {
  for (int32_t seed = 1; seed <= 200; ++seed) {
    SCOPED_TRACE(seed);
    PrepareStage(99, seed);
    const int32_t stars = CheckItems();
    EXPECT_LE(stars, 196);
    // Two items need a blank between them, so a row takes at most 15. It can also be full with 10,
    // when two blanks part each pair. Eighteen rows therefore hold somewhere from 180 to 270
    // items, and the 222 of this stage do not always fit.
    if (stars < 196) {
      EXPECT_FALSE(AnyAdmissibleCell());
    }
  }
}

}  // namespace
