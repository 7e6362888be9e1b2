// What the page's canvas is given: only the painted cells whose pixels
// differ from what it shows, rows next to each other in one rectangle.
#include "platform/picture_changes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class PictureChangesTest : public ::testing::Test {
 protected:
  // Paints cell (row, column), from 0, in `colour`, and notes it painted.
  void Paint(int row, int column, uint8_t colour) {
    for (int y = row * kCellPixels; y < (row + 1) * kCellPixels; ++y) {
      std::memset(&surface[y][column * kCellPixels], colour, kCellPixels);
    }
    CellRun& run = painted.rows[row];
    run.first = std::min(run.first, column);
    run.last = std::max(run.last, column);
  }

  std::vector<PixelRect> Take() {
    const std::vector<PixelRect> rects = TakePictureChanges(painted, surface, shown);
    painted = ChangedCells{};
    return rects;
  }

  uint8_t surface[kSurfaceHeight][kSurfaceWidth] = {};
  ChangedCells painted;
  ShownPicture shown;
};

TEST_F(PictureChangesTest, TheFirstLookDrawsEveryPaintedCellEvenInColourZero) {
  painted = AllCells();
  EXPECT_EQ(Take(), (std::vector<PixelRect>{{0, 0, kSurfaceWidth, kSurfaceHeight}}));
  EXPECT_TRUE(Take().empty()) << "nothing painted since";
}

TEST_F(PictureChangesTest, RepaintingTheSamePixelsDrawsNothing) {
  Paint(1, 1, 14);
  Paint(28, 1, 14);
  ASSERT_EQ(Take().size(), 2u);
  Paint(1, 1, 14);   // the score line, the same again
  Paint(28, 1, 14);  // the clock line
  EXPECT_TRUE(Take().empty());
}

TEST_F(PictureChangesTest, OnlyTheCellsThatDifferAreDrawnAndNeighbouringRowsJoin) {
  painted = AllCells();
  Take();
  // A run of painted cells on row 5 where only columns 7 and 9 change; row 6
  // changes at column 3; row 8 (not next to them) at column 20.
  for (int column = 0; column < 12; ++column) Paint(5, column, 0);
  Paint(5, 7, 4);
  Paint(5, 9, 4);
  Paint(6, 3, 2);
  Paint(8, 20, 1);
  EXPECT_EQ(Take(), (std::vector<PixelRect>{{3 * 8, 5 * 8, 7 * 8, 2 * 8}, {20 * 8, 8 * 8, 8, 8}}));
  // Drawn means shown: painting the old colour back is a change again.
  Paint(8, 20, 0);
  EXPECT_EQ(Take(), (std::vector<PixelRect>{{20 * 8, 8 * 8, 8, 8}}));
}

}  // namespace
