// Build step: draws the game's icon, the hoist's head and claw holding an
// "A", from the game's own glyphs: an SVG of square pixels, and PNGs drawn
// pixel for pixel at the sizes menus and software centres use.
//   make_icon OUTPUT_FOLDER
// writes OUTPUT_FOLDER/quenk.svg and OUTPUT_FOLDER/SIZExSIZE/quenk.png;
//   make_icon --web OUTPUT_FOLDER
// writes the web app manifest's icons there: icon-192.png, icon-512.png and
// icon-maskable-512.png, whose drawing keeps inside the circle a mask keeps.
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
// Below the whole drawing's size, the letter alone, as the claw holds it.
constexpr IconCell kSmallCells[] = {{0, 0, 'A', 13}};
constexpr int kBackground = 9;
constexpr int kSide = 3 * kGlyphSize;  // the drawing is square: 24 pixels a side
constexpr int kPngSizes[] = {16, 32, 48, 64, 128, 256};
constexpr int kWebSizes[] = {192, 512};
constexpr int kMaskableSize = 512;
// A mask keeps at least the circle of 40 % of the side around the centre;
// a square drawing of 56 % of the side keeps its corners inside it.
constexpr int kMaskableDrawingPercent = 56;

// The icon in palette colours, `side` pixels square: the drawing at the
// largest whole scale that fits in `room` pixels, centred on the background.
std::vector<int> DrawIcon(int side, int room) {
  std::vector<int> pixels(static_cast<size_t>(side * side), kBackground);
  const bool small = room < kSide;
  const int scale = small ? room / kGlyphSize : room / kSide;
  const int left = (side - scale * (small ? kGlyphSize : kSide)) / 2;
  const int top = (side - scale * (small ? kGlyphSize : 2 * kGlyphSize)) / 2;
  auto draw = [&](const IconCell& cell) {
    for (int y = 0; y < kGlyphSize * scale; ++y) {
      for (int x = 0; x < kGlyphSize * scale; ++x) {
        if (kGlyphRows[cell.glyph][y / scale] & (0x80 >> (x / scale))) {
          const int px = left + cell.column * kGlyphSize * scale + x;
          const int py = top + cell.row * kGlyphSize * scale + y;
          pixels[static_cast<size_t>(py * side + px)] = cell.colour;
        }
      }
    }
  };
  if (small) {
    for (const IconCell& cell : kSmallCells) draw(cell);
  } else {
    for (const IconCell& cell : kCells) draw(cell);
  }
  return pixels;
}

void Rect(std::ofstream& out, int x, int y, int width, int height, int colour) {
  const Rgb rgb = PaletteColour(colour);
  char line[160];
  std::snprintf(line, sizeof line,
                "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"#%02x%02x%02x\"/>\n", x,
                y, width, height, rgb.red, rgb.green, rgb.blue);
  out << line;
}

bool WriteSvg(const std::string& path) {
  std::ofstream out(path);
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " << kSide << " " << kSide
      << "\" shape-rendering=\"crispEdges\">\n";
  Rect(out, 0, 0, kSide, kSide, kBackground);
  const std::vector<int> pixels = DrawIcon(kSide, kSide);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const int colour = pixels[static_cast<size_t>(y * kSide + x)];
      if (colour != kBackground) Rect(out, x, y, 1, 1, colour);
    }
  }
  out << "</svg>\n";
  return static_cast<bool>(out);
}

bool WritePng(const std::string& path, int side, int room) {
  const std::vector<int> pixels = DrawIcon(side, room);
  std::vector<png_byte> rgb;
  for (const int colour : pixels) {
    const Rgb c = PaletteColour(colour);
    rgb.insert(rgb.end(), {c.red, c.green, c.blue});
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(side);
  image.height = static_cast<png_uint_32>(side);
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

bool WritePngSaying(const std::string& path, int side, int room) {
  if (WritePng(path, side, room)) return true;
  std::fprintf(stderr, "make_icon: cannot write %s\n", path.c_str());
  return false;
}

int WriteDesktopIcons(const std::string& folder) {
  if (!WriteSvg(folder + "/quenk.svg")) return 1;
  for (const int side : kPngSizes) {
    const std::string sized = folder + "/" + std::to_string(side) + "x" + std::to_string(side);
    std::filesystem::create_directories(sized);
    if (!WritePngSaying(sized + "/quenk.png", side, side)) return 1;
  }
  return 0;
}

int WriteWebIcons(const std::string& folder) {
  for (const int side : kWebSizes) {
    if (!WritePngSaying(folder + "/icon-" + std::to_string(side) + ".png", side, side)) return 1;
  }
  const int room = kMaskableSize * kMaskableDrawingPercent / 100;
  const std::string maskable = folder + "/icon-maskable-" + std::to_string(kMaskableSize) + ".png";
  return WritePngSaying(maskable, kMaskableSize, room) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--web") return WriteWebIcons(argv[2]);
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icon [--web] OUTPUT_FOLDER\n");
    return 2;
  }
  return WriteDesktopIcons(argv[1]);
}
