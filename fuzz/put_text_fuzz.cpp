// Fuzzes the cell screen with streams of colour changes, moves and texts,
// and checks after each step that the print state stays sane and that the
// surface shows exactly what the cells hold.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/backend.h"
#include "platform/glyphs.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace {

void Check(bool ok) {
  // An abort is what the fuzzer records as a crash on the current input.
  if (!ok) std::abort();
}

void CheckCell(const CellScreen& screen, int row, int column) {
  const Cell& cell = screen.cells[row][column];
  Check(cell.foreground < 16 && cell.background < 16);
  for (int y = 0; y < kCellPixels; ++y) {
    for (int x = 0; x < kCellPixels; ++x) {
      // The top bit of a glyph row is the leftmost pixel: x = 0 tests 0x80, x = 7 tests 0x01.
      const bool lit = kGlyphRows[cell.glyph][y] & (0x80 >> x);
      const uint8_t pixel = screen.surface[row * kCellPixels + y][column * kCellPixels + x];
      Check(pixel == (lit ? cell.foreground : cell.background));
    }
  }
}

void CheckScreen(uint8_t probe) {
  std::lock_guard guard(Core().lock);
  const CellScreen& screen = Core().screen;
  Check(screen.row >= 1 && screen.row <= kRows + 1);
  Check(screen.column >= 1 && screen.column <= kColumns);
  Check(!screen.scrollPending || (screen.row == kRows && screen.column == kColumns));
  // Comparing one cell picked by the operation byte, and one in the bottom row, avoids a pass over
  // the whole screen at each step.
  CheckCell(screen, probe % kRows, probe % kColumns);
  CheckCell(screen, kRows - 1, probe % kColumns);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  UseHeadlessBackend();
  size_t i = 0;
  // Past the end of the input this gives 0, so an operation cut short still runs.
  auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
  while (i < size) {
    const uint8_t op = next();
    switch (op % 5) {
      case 0:
        SetColour(next() % 16, next() % 16);
        break;
      case 1:
        SetColour(next() % 16);
        break;
      case 2:
        // Signed bytes also reach positions off the screen: 0xFF becomes -1.
        MoveCursor(static_cast<int8_t>(next()), static_cast<int8_t>(next()));
        break;
      case 3: {
        const size_t length = std::min<size_t>(next(), size - i);
        // Bit 3 of the operation byte sets the last argument: 3 and 8 both select this case, but
        // only 8 has the bit.
        PutText(std::string_view(reinterpret_cast<const char*>(data + i), length), op & 8);
        i += length;
        break;
      }
      case 4:
        PutNewLine();
        break;
    }
    CheckScreen(op);
    // Rows and columns count from 1, so (0, 0) lies outside and must read as 0.
    Check(ReadGlyph(0, 0) == 0 && ReadColour(31, 41) == 0);
  }
  return 0;
}
