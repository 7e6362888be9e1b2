// Build step: draws the game's icon, the hoist's head and claw holding an
// "A", as an SVG of square pixels from the game's own glyphs.
//   make_icon OUTPUT.svg
#include <cstdio>
#include <fstream>

#include "platform/glyphs.h"
#include "platform/palette.h"

namespace {

struct IconCell {
  int row, column;
  unsigned char glyph;
  int colour;
};

// Three cells wide, two high: the head over the closed claw and its letter.
constexpr IconCell kCells[] = {
    {0, 0, 218, 7}, {0, 1, 193, 7}, {0, 2, 191, 7}, {1, 0, 92, 7}, {1, 1, 'A', 13}, {1, 2, '/', 7},
};
constexpr int kBackground = 9;
constexpr int kSide = 3 * kGlyphSize;  // the icon is square: 24 pixels a side

void Rect(std::ofstream& out, int x, int y, int width, int height, int colour) {
  const Rgb rgb = PaletteColour(colour);
  char line[160];
  std::snprintf(line, sizeof line,
                "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"#%02x%02x%02x\"/>\n", x,
                y, width, height, rgb.red, rgb.green, rgb.blue);
  out << line;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icon OUTPUT.svg\n");
    return 2;
  }
  std::ofstream out(argv[1]);
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " << kSide << " " << kSide
      << "\" shape-rendering=\"crispEdges\">\n";
  Rect(out, 0, 0, kSide, kSide, kBackground);
  const int top = (kSide - 2 * kGlyphSize) / 2;
  for (const IconCell& cell : kCells) {
    for (int y = 0; y < kGlyphSize; ++y) {
      for (int x = 0; x < kGlyphSize; ++x) {
        if (kGlyphRows[cell.glyph][y] & (0x80 >> x)) {
          Rect(out, cell.column * kGlyphSize + x, top + cell.row * kGlyphSize + y, 1, 1,
               cell.colour);
        }
      }
    }
  }
  out << "</svg>\n";
  return out ? 0 : 1;
}
