// The print position, line ends, control bytes and scrolling of the cell
// screen, seen through the game's operations on the headless backend.
#include <gtest/gtest.h>

#include <string>

#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/palette.h"
#include "platform/platform.h"
#include "platform/screen_text.h"

namespace {

// Drives the game's print operations on a headless screen of 30 rows by 40 columns and checks the
// print position, the cells and the moment of each scroll. Each test starts by selecting the
// headless backend, writes with MoveCursor, SetColour and PutText, and reads back with ReadGlyph
// and ReadColour, which count from 1. The pending scroll, the pixel surface and the changed cells
// are read from Core().screen under Core().lock, where the arrays count from 0.
class CellScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { UseHeadlessBackend(); }

  static std::pair<int, int> Position() {
    std::lock_guard guard(Core().lock);
    return {Core().screen.row, Core().screen.column};
  }
  static bool ScrollPending() {
    std::lock_guard guard(Core().lock);
    return Core().screen.scrollPending;
  }
  // Marks row r with a letter so that scrolling shows.
  static void MarkRows() {
    // Row 1 gets A, row 26 Z and row 30 the glyph 94 (65 + 29), so no two rows match and column 1
    // shows how far a scroll has moved them.
    for (int row = 1; row <= 30; ++row) {
      MoveCursor(row, 1);
      PutText(std::string(1, static_cast<char>('A' + row - 1)));
    }
  }
};

TEST_F(CellScreenTest, FullClearPaintsBackgroundWithoutScrolling) {
  MarkRows();
  SetColour(15, 9);
  MoveCursor(1, 1);
  // 30 rows of 40 cells take exactly 1200 blanks. The last one leaves the position on (30, 40)
  // with the scroll only pending, so no row has moved yet.
  PutText(std::string(1200, ' '));
  EXPECT_TRUE(ScrollPending());
  EXPECT_EQ(Position(), std::make_pair(30, 40));
  for (int row : {1, 15, 30}) {
    for (int column : {1, 40}) {
      EXPECT_EQ(ReadGlyph(row, column), 32);
      EXPECT_EQ(ReadColour(row, column), 15 + 256 * 9);
    }
  }
  MoveCursor(5, 5);
  EXPECT_FALSE(ScrollPending());
  PutText("x");
  EXPECT_EQ(ReadGlyph(5, 5), 'x');
  EXPECT_EQ(ReadGlyph(1, 1), 32);  // nothing scrolled
}

TEST_F(CellScreenTest, PendingScrollHappensAtTheNextOutputAndLineEndScrollsAgain) {
  MarkRows();
  MoveCursor(30, 40);
  PutText("Z");
  EXPECT_TRUE(ScrollPending());
  EXPECT_EQ(ReadGlyph(1, 1), 'A');
  PutText("", true);  // the empty text leaves the scroll pending; the line end scrolls twice
  // The line end first carries out the pending scroll, then scrolls again because it starts from
  // row 30: row 3's C reaches row 1, and the Z goes from row 30 to 28.
  EXPECT_EQ(ReadGlyph(1, 1), 'C');
  EXPECT_EQ(ReadGlyph(28, 40), 'Z');
  EXPECT_EQ(ReadGlyph(30, 1), 32);
  EXPECT_EQ(Position(), std::make_pair(30, 1));
}

TEST_F(CellScreenTest, EmptyTextKeepsTheScrollPending) {
  MoveCursor(30, 40);
  PutText("Z");
  PutText("");
  EXPECT_TRUE(ScrollPending());
  EXPECT_EQ(ReadGlyph(30, 40), 'Z');
}

TEST_F(CellScreenTest, FortyGlyphsWrapToTheNextRowWithoutScrolling) {
  MarkRows();
  MoveCursor(7, 1);
  PutText(std::string(40, '#'));
  EXPECT_EQ(Position(), std::make_pair(8, 1));
  EXPECT_EQ(ReadGlyph(8, 1), 'H');
  EXPECT_EQ(ReadGlyph(1, 1), 'A');
}

TEST_F(CellScreenTest, GlyphAfterTheLastCellInOneTextScrollsFirst) {
  MarkRows();
  MoveCursor(30, 40);
  // Y fills the last cell and leaves a scroll pending; Z carries it out before it is written, so Y
  // ends on row 29 and Z on the fresh row 30.
  PutText("YZ");
  EXPECT_FALSE(ScrollPending());
  EXPECT_EQ(ReadGlyph(29, 40), 'Y');
  EXPECT_EQ(ReadGlyph(30, 1), 'Z');
  EXPECT_EQ(ReadGlyph(1, 1), 'B');
}

TEST_F(CellScreenTest, ScrolledInRowTakesTheCurrentColours) {
  SetColour(14, 1);
  MoveCursor(30, 1);
  PutNewLine();
  EXPECT_EQ(ReadColour(30, 20), 14 + 256 * 1);
  EXPECT_EQ(ReadGlyph(30, 20), 32);
}

// A text and where it leaves the position when printed from startColumn on row 10. The name
// becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores.
struct ControlCase {
  const char* name;
  int startColumn;
  std::string text;
  int row, column;  // position afterwards
};

class ControlByteTest : public CellScreenTest, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(ControlByteTest, MovesThePrintPosition) {
  const ControlCase& c = GetParam();
  MoveCursor(10, c.startColumn);
  PutText(c.text);
  EXPECT_EQ(Position(), std::make_pair(c.row, c.column));
}

// Tab stops lie eight columns apart: 1, 9, 17 and so on. A tab from 9, already a stop, goes on to
// 17. From column 40 the next stop would be 41, past the end of the row, so the position wraps to
// (11, 1).
INSTANTIATE_TEST_SUITE_P(
    Bytes, ControlByteTest,
    ::testing::Values(ControlCase{"BackspaceStepsLeft", 5, "\b", 10, 4},
                      ControlCase{"BackspaceStopsAtColumnOne", 1, "\b\b", 10, 1},
                      ControlCase{"TabGoesToTheNextStop", 1, "\t", 10, 9},
                      ControlCase{"TabFromAStopGoesToTheNext", 9, "\t", 10, 17},
                      ControlCase{"TabFromColumnFortyWraps", 40, "\t", 11, 1},
                      ControlCase{"LineFeedGoesToColumnOneBelow", 12, "\n", 11, 1},
                      ControlCase{"CarriageReturnStaysOnTheRow", 12, "\r", 10, 1},
                      ControlCase{"BeepDoesNotMove", 12, "\a", 10, 12}),
    [](const auto& info) { return info.param.name; });

TEST_F(CellScreenTest, BackspaceDoesNotErase) {
  MoveCursor(3, 3);
  // The backspace takes the position from column 5 to 4, where c then overwrites the b.
  PutText("ab\bc");
  EXPECT_EQ(ReadGlyph(3, 3), 'a');
  EXPECT_EQ(ReadGlyph(3, 4), 'c');
}

TEST_F(CellScreenTest, TabWritesBlanksInTheCurrentColours) {
  MoveCursor(2, 1);
  PutText(std::string(8, 'x'));
  MoveCursor(2, 3);
  SetColour(4, 2);
  // From column 3 the tab blanks columns 3 to 8 and stops at 9, so the x in column 2 stays.
  PutText("\t");
  EXPECT_EQ(ReadGlyph(2, 2), 'x');
  for (int column = 3; column <= 8; ++column) {
    EXPECT_EQ(ReadGlyph(2, column), 32);
    EXPECT_EQ(ReadColour(2, column), 4 + 256 * 2);
  }
}

TEST_F(CellScreenTest, BeepSoundsWithoutPrinting) {
  MoveCursor(4, 4);
  PutText("\a\a");
  EXPECT_EQ(HeadlessBeeps(), 2);
  EXPECT_EQ(ReadGlyph(4, 4), 32);
}

TEST_F(CellScreenTest, ReadBackGivesGlyphAndColoursAndZeroOffTheGrid) {
  SetColour(14, 1);
  MoveCursor(12, 20);
  PutText("\xdb");
  EXPECT_EQ(ReadGlyph(12, 20), 219);
  EXPECT_EQ(ReadColour(12, 20), 270);
  // The pairs step just outside each edge of the grid. The 0 they give differs from a blank cell,
  // whose glyph is 32.
  for (auto [row, column] : {std::pair{0, 1}, {1, 0}, {31, 1}, {1, 41}, {-5, -5}}) {
    EXPECT_EQ(ReadGlyph(row, column), 0);
    EXPECT_EQ(ReadColour(row, column), 0);
  }
}

TEST_F(CellScreenTest, MoveOffTheGridKeepsThePositionButCancelsTheScroll) {
  MoveCursor(30, 40);
  PutText("z");
  MoveCursor(0, 0);
  EXPECT_FALSE(ScrollPending());
  EXPECT_EQ(Position(), std::make_pair(30, 40));
}

TEST_F(CellScreenTest, SetColourWithOneArgumentKeepsTheBackground) {
  SetColour(3, 5);
  SetColour(12);
  MoveCursor(1, 1);
  PutText("q");
  EXPECT_EQ(ReadColour(1, 1), 12 + 256 * 5);
}

TEST_F(CellScreenTest, SurfaceShowsGlyphPixelsInForegroundAndTheRestInBackground) {
  SetColour(14, 1);
  MoveCursor(2, 3);
  PutText("\xdb ");
  std::lock_guard guard(Core().lock);
  const auto& surface = Core().screen.surface;
  // Cells are 8 by 8 pixels, so cell (2, 3) starts at y = (2 - 1) * 8 = 8 and x = (3 - 1) * 8 =
  // 16.
  EXPECT_EQ(surface[8][16], 14);   // first pixel of the full block at (2, 3)
  EXPECT_EQ(surface[15][23], 14);  // its last pixel
  EXPECT_EQ(surface[8][24], 1);    // the blank after it
  EXPECT_EQ(surface[0][0], 0);     // untouched cells keep colour 0
}

TEST_F(CellScreenTest, ChangedCellsCoverExactlyWhatWasPainted) {
  {
    std::lock_guard guard(Core().lock);
    // Taking the changes also empties the record, so only what is painted from here on counts
    // below.
    TakeChangedCells(Core().screen);
  }
  MoveCursor(3, 1);
  PutText("a");
  MoveCursor(5, 4);
  PutText("bc");
  MoveCursor(5, 9);
  PutText("d");
  std::lock_guard guard(Core().lock);
  const ChangedCells changed = TakeChangedCells(Core().screen);
  for (int row = 0; row < kRows; ++row) {
    const CellRun run = changed.rows[row];
    if (row == 2) {
      EXPECT_EQ(run.first, 0);
      EXPECT_EQ(run.last, 0);
    } else if (row == 4) {
      EXPECT_EQ(run.first, 3);  // one run from the b to the d
      EXPECT_EQ(run.last, 8);
    } else {
      EXPECT_TRUE(run.Empty()) << "row " << row + 1;
    }
  }
  // Both ends are inclusive: row 3 starts at pixel 2 * 8 = 16 and row 5 ends at 4 * 8 + 7 = 39.
  // The unchanged row 4 lies inside the span.
  EXPECT_EQ(changed.PixelRows().top, 16);
  EXPECT_EQ(changed.PixelRows().bottom, 39);
  EXPECT_TRUE(TakeChangedCells(Core().screen).Empty());
}

TEST_F(CellScreenTest, ACellWrittenAsItWasIsNotChanged) {
  SetColour(14, 1);
  MoveCursor(2, 2);
  PutText("xy");
  {
    std::lock_guard guard(Core().lock);
    TakeChangedCells(Core().screen);
  }
  MoveCursor(2, 2);
  PutText("xz");  // the x as it was, the y replaced
  std::lock_guard guard(Core().lock);
  const ChangedCells changed = TakeChangedCells(Core().screen);
  EXPECT_EQ(changed.rows[1].first, 2);
  EXPECT_EQ(changed.rows[1].last, 2);
  EXPECT_EQ(Core().screen.cells[1][2].glyph, 'z');
}

TEST_F(CellScreenTest, AScrollChangesEveryCell) {
  MoveCursor(kRows, 1);
  {
    std::lock_guard guard(Core().lock);
    TakeChangedCells(Core().screen);
  }
  PutText("\n");
  std::lock_guard guard(Core().lock);
  const ChangedCells changed = TakeChangedCells(Core().screen);
  for (const CellRun run : changed.rows) {
    EXPECT_EQ(run.first, 0);
    EXPECT_EQ(run.last, kColumns - 1);
  }
}

TEST_F(CellScreenTest, ScreenTextShowsGlyphsAsUnicode) {
  MoveCursor(1, 1);
  PutText("\xda\xc2\xbf A");
  const std::string text = ScreenText();
  EXPECT_EQ(text.substr(0, text.find('\n')), "┌┬┐ A" + std::string(35, ' '));
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 30);
}

}  // namespace

namespace {

TEST(PaletteTest, GivesTheSixteenCgaColours) {
  struct Case {
    int index;
    Rgb rgb;
  };
  // The dark colours use the levels 0 and 170, and the bright ones add 85: colour 1 is (0, 0, 170)
  // and colour 9 (85, 85, 255). Colour 6 is the exception, with its green halved to 85; its bright
  // partner 14 still has the full 255.
  for (const Case& c :
       {Case{0, {0, 0, 0}}, Case{1, {0, 0, 170}}, Case{2, {0, 170, 0}}, Case{4, {170, 0, 0}},
        Case{6, {170, 85, 0}}, Case{7, {170, 170, 170}}, Case{8, {85, 85, 85}},
        Case{9, {85, 85, 255}}, Case{14, {255, 255, 85}}, Case{15, {255, 255, 255}}}) {
    const Rgb rgb = PaletteColour(c.index);
    EXPECT_EQ(rgb.red, c.rgb.red) << c.index;
    EXPECT_EQ(rgb.green, c.rgb.green) << c.index;
    EXPECT_EQ(rgb.blue, c.rgb.blue) << c.index;
  }
}

}  // namespace
