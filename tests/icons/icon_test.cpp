// The icons menus and software centres show: a PNG at each size, square,
// drawn pixel for pixel from the one 24-pixel drawing (the 32-pixel icon
// holds it unscaled), with no colour but the game's own: no blurred edge.
#include <gtest/gtest.h>
#include <png.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/palette.h"

namespace {

struct Image {
  int side = 0;
  std::vector<png_byte> rgb;
  std::tuple<int, int, int> At(int x, int y) const {
    const size_t at = static_cast<size_t>((y * side + x) * 3);
    return {rgb[at], rgb[at + 1], rgb[at + 2]};
  }
};

Image Load(int size) {
  const std::string path = std::string(QUENK_ICON_DIR) + "/" + std::to_string(size) + "x" +
                           std::to_string(size) + "/quenk.png";
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Image loaded;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return loaded;
  image.format = PNG_FORMAT_RGB;
  EXPECT_EQ(image.width, image.height) << path;
  loaded.side = static_cast<int>(image.width);
  loaded.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, loaded.rgb.data(), 0, nullptr)) loaded.side = 0;
  return loaded;
}

constexpr int kDrawingWidth = 24, kDrawingHeight = 16;
constexpr int kReferenceSize = 32;  // the drawing once, centred

TEST(IconTest, EachSizeIsTheDrawingScaledPixelForPixel) {
  const Image reference = Load(kReferenceSize);
  ASSERT_EQ(reference.side, kReferenceSize);
  const int referenceLeft = (kReferenceSize - kDrawingWidth) / 2;
  const int referenceTop = (kReferenceSize - kDrawingHeight) / 2;
  const auto background = reference.At(0, 0);
  std::set<std::tuple<int, int, int>> palette;
  for (int colour = 0; colour < 16; ++colour) {
    const Rgb rgb = PaletteColour(colour);
    palette.insert({rgb.red, rgb.green, rgb.blue});
  }
  // size | the part of the drawing shown: its left, top and width in drawing pixels
  const struct {
    int size, left, top, width;
  } cases[] = {
      {16, 8, 8, 8},  // the letter alone, twice over
      {32, 0, 0, kDrawingWidth},
      {48, 0, 0, kDrawingWidth},
      {64, 0, 0, kDrawingWidth},
      {128, 0, 0, kDrawingWidth},
      {256, 0, 0, kDrawingWidth},
  };
  for (const auto& c : cases) {
    const Image icon = Load(c.size);
    ASSERT_EQ(icon.side, c.size) << "no " << c.size << " x " << c.size << " icon";
    const int scale = c.size / c.width;
    const int height = c.width == kDrawingWidth ? kDrawingHeight : c.width;
    const int left = (c.size - c.width * scale) / 2, top = (c.size - height * scale) / 2;
    int drawn = 0, wrong = 0;
    for (int y = 0; y < c.size; ++y) {
      for (int x = 0; x < c.size; ++x) {
        const int dx = (x - left) / scale, dy = (y - top) / scale;
        const bool inside = x >= left && y >= top && dx < c.width && dy < height;
        const auto want = inside
                              ? reference.At(referenceLeft + c.left + dx, referenceTop + c.top + dy)
                              : background;
        if (icon.At(x, y) != want || !palette.contains(icon.At(x, y))) ++wrong;
        if (icon.At(x, y) != background) ++drawn;
      }
    }
    EXPECT_EQ(wrong, 0) << c.size << " x " << c.size;
    EXPECT_GT(drawn, c.size * c.size / 20) << c.size << " x " << c.size << " is nearly empty";
  }
}

}  // namespace
