// The font's line glyphs meet their neighbours, so the rail, the cable and
// the claw read as one drawing across cells.
#include "platform/glyphs.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int kLast = kGlyphSize - 1;

bool Lit(int glyph, int x, int y) {
  return (kGlyphRows[glyph][y] & (0x80 >> x)) != 0;
}

// The glyph's pixel column x (or row y) as '#' and '.', top to bottom (left to right).
std::string Column(int glyph, int x) {
  std::string pixels;
  for (int y = 0; y < kGlyphSize; ++y) pixels += Lit(glyph, x, y) ? '#' : '.';
  return pixels;
}

std::string Row(int glyph, int y) {
  std::string pixels;
  for (int x = 0; x < kGlyphSize; ++x) pixels += Lit(glyph, x, y) ? '#' : '.';
  return pixels;
}

struct Pair {
  int first;  // left, or above
  int second;
};

TEST(GlyphsTest, RailGlyphsJoinSideBySide) {
  const Pair pairs[] = {{196, 196}, {196, 194}, {194, 196}, {194, 194}, {218, 196},
                        {196, 191}, {218, 194}, {194, 191}, {196, 193}, {193, 196}};
  for (const auto [left, right] : pairs) {
    const std::string leftEdge = Column(left, kLast);
    EXPECT_NE(leftEdge.find('#'), std::string::npos) << left << " then " << right;
    EXPECT_EQ(leftEdge, Column(right, 0)) << left << " then " << right;
  }
}

TEST(GlyphsTest, CableGlyphsJoinAboveAndBelow) {
  const Pair pairs[] = {{179, 179}, {194, 179}, {218, 179}, {191, 179}, {179, 193}};
  for (const auto [above, below] : pairs) {
    const std::string bottomEdge = Row(above, kLast);
    EXPECT_NE(bottomEdge.find('#'), std::string::npos) << above << " over " << below;
    EXPECT_EQ(bottomEdge, Row(below, 0)) << above << " over " << below;
  }
}

TEST(GlyphsTest, RailEndsAndCableTouchNothingBeside) {
  EXPECT_EQ(Column(218, 0), "........");
  EXPECT_EQ(Column(191, kLast), "........");
  EXPECT_EQ(Column(179, 0), "........");
  EXPECT_EQ(Column(179, kLast), "........");
}

TEST(GlyphsTest, FullBlockFillsItsCellAndBlankIsEmpty) {
  for (int y = 0; y < kGlyphSize; ++y) {
    EXPECT_EQ(kGlyphRows[219][y], 0xFF) << y;
    EXPECT_EQ(kGlyphRows[32][y], 0x00) << y;
  }
}

}  // namespace
