/*
 * Turns the shared cell screen into text: one template walks the cells under the core's lock, and
 * each public function supplies what a cell adds. Separate calls lock separately, so their texts
 * may show different moments.
 */
#include "platform/screen_text.h"

#include "platform/backend.h"
#include "platform/code_page_437.h"

namespace {

template <typename CellToText>
std::string EachCell(CellToText cellToText) {
  std::lock_guard guard(Core().lock);
  std::string text;
  for (const auto& row : Core().screen.cells) {
    for (const Cell& cell : row) cellToText(text, cell);
    text += '\n';
  }
  return text;
}

}  // namespace

std::string ScreenText() {
  return EachCell([](std::string& text, const Cell& cell) {
    AppendUtf8(text, cell.glyph == 0 ? U' ' : UnicodeOfGlyph(cell.glyph));
  });
}

std::string ScreenForegrounds() {
  // The colour indexes the digit string, so it must be 0 to 15: 12 gives 'c'.
  return EachCell(
      [](std::string& text, const Cell& cell) { text += "0123456789abcdef"[cell.foreground]; });
}

std::string ScreenBackgrounds() {
  return EachCell(
      [](std::string& text, const Cell& cell) { text += "0123456789abcdef"[cell.background]; });
}
