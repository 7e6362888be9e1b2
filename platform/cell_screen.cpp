/*
 * Turns output text into a grid of character cells and keeps a surface of palette indexes in step
 * with it. Each byte given to OutputText either acts as a control code or becomes a glyph at the
 * print position; a glyph that differs from what its cell holds is painted at once and noted in
 * `changed`, which TakeChangedCells hands over and empties. A scroll moves cells and surface
 * together. ResetCellScreen has to run first, since CellScreen gives most of its fields no initial
 * value.
 */
#include "platform/cell_screen.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/glyphs.h"

namespace {

constexpr uint8_t kColourMask = 0x0F;
constexpr int kTabStop = 8;
constexpr uint8_t kBeep = 7;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kTab = 9;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kBlank = 32;

// row and column from 1, as the print position counts them.
void MarkChanged(CellScreen& screen, int row, int column) {
  CellRun& run = screen.changed.rows[row - 1];
  // An empty run is first 40, last -1, so min and max need no special case. Painting columns 3 and
  // 10 gives the one run 2 to 9, gap included.
  run.first = std::min(run.first, column - 1);
  run.last = std::max(run.last, column - 1);
}

void PaintCell(CellScreen& screen, int row, int column) {
  const Cell& cell = screen.cells[row - 1][column - 1];
  const int top = (row - 1) * kCellPixels;
  const int left = (column - 1) * kCellPixels;
  for (int y = 0; y < kCellPixels; ++y) {
    const uint8_t bits = kGlyphRows[cell.glyph][y];
    uint8_t* pixel = &screen.surface[top + y][left];
    for (int x = 0; x < kCellPixels; ++x) {
      pixel[x] = (bits & (0x80 >> x)) ? cell.foreground : cell.background;
    }
  }
  MarkChanged(screen, row, column);
}

// Rows 2-30 move up one row; row 30 becomes blanks in the current colours.
void Scroll(CellScreen& screen) {
  std::memmove(&screen.cells[0], &screen.cells[1], sizeof(Cell) * kColumns * (kRows - 1));
  std::memmove(&screen.surface[0], &screen.surface[kCellPixels],
               kSurfaceWidth * (kSurfaceHeight - kCellPixels));
  for (Cell& cell : screen.cells[kRows - 1]) cell = {kBlank, screen.foreground, screen.background};
  for (int y = kSurfaceHeight - kCellPixels; y < kSurfaceHeight; ++y) {
    // Fills pixel rows 232 to 239 directly instead of painting forty blanks, which relies on glyph
    // 32 having no pixels set.
    std::memset(screen.surface[y], screen.background, kSurfaceWidth);
  }
  screen.changed = AllCells();
}

// Writes a glyph at the print position and steps on, wrapping without
// scrolling; returns whether it went into the last cell, (30, 40).
bool PutGlyph(CellScreen& screen, uint8_t glyph) {
  // Row 31 is only a wrapped position: the scroll waits until another glyph needs the room.
  if (screen.row > kRows) {
    Scroll(screen);
    screen.row = kRows;
  }
  Cell& cell = screen.cells[screen.row - 1][screen.column - 1];
  const Cell written{glyph, screen.foreground, screen.background};
  // The surface always shows the cells, so a cell written as it was is
  // neither painted nor shown again.
  if (cell.glyph != written.glyph || cell.foreground != written.foreground ||
      cell.background != written.background) {
    cell = written;
    PaintCell(screen, screen.row, screen.column);
  }
  const bool lastCell = screen.row == kRows && screen.column == kColumns;
  if (++screen.column > kColumns) {
    screen.column = 1;
    ++screen.row;
  }
  return lastCell;
}

void LineEnd(CellScreen& screen) {
  screen.column = 1;
  // Row 31 counts here too. It is left by a glyph put in the last cell earlier in the same text,
  // so "A\n" written there scrolls once, not twice.
  if (screen.row >= kRows) {
    Scroll(screen);
    screen.row = kRows;
  } else {
    ++screen.row;
  }
}

// Returns whether the byte was a glyph written into the last cell.
bool OutputByte(CellScreen& screen, uint8_t byte) {
  switch (byte) {
    case kBeep:
      ++screen.beeps;
      return false;
    case kBackspace:
      screen.column = std::max(1, screen.column - 1);
      return false;
    case kTab:
      // Writes at least one blank, even from a tab stop: column 9 goes on to 17, while column 38
      // fills up to 40 and wraps to 1.
      do {
        PutGlyph(screen, kBlank);
      } while ((screen.column - 1) % kTabStop != 0);
      return false;
    case kLineFeed:
      LineEnd(screen);
      return false;
    case kCarriageReturn:
      screen.column = 1;
      return false;
    default:
      return PutGlyph(screen, byte);
  }
}

}  // namespace

void ResetCellScreen(CellScreen& screen) {
  screen.foreground = 15;
  screen.background = 0;
  for (auto& row : screen.cells) {
    for (Cell& cell : row) cell = {kBlank, screen.foreground, screen.background};
  }
  std::memset(screen.surface, 0, sizeof screen.surface);
  screen.row = 1;
  screen.column = 1;
  screen.scrollPending = false;
  screen.beeps = 0;
  screen.changed = AllCells();
}

void SetScreenColours(CellScreen& screen, int foreground, int background) {
  // Keeps the low four bits, so 16 becomes 0 and -1 becomes 15. Cells already written keep their
  // colours.
  screen.foreground = static_cast<uint8_t>(foreground) & kColourMask;
  screen.background = static_cast<uint8_t>(background) & kColourMask;
}

void SetScreenForeground(CellScreen& screen, int foreground) {
  screen.foreground = static_cast<uint8_t>(foreground) & kColourMask;
}

void MoveScreenCursor(CellScreen& screen, int row, int column) {
  // Cancels a pending scroll even when the position is out of range and otherwise ignored.
  screen.scrollPending = false;
  if (row < 1 || row > kRows || column < 1 || column > kColumns) return;
  screen.row = row;
  screen.column = column;
}

void OutputText(CellScreen& screen, std::string_view text) {
  if (text.empty()) return;
  if (screen.scrollPending) {
    screen.scrollPending = false;
    Scroll(screen);
    screen.row = kRows;
    screen.column = 1;
  }
  bool endedInLastCell = false;
  for (const char byte : text) endedInLastCell = OutputByte(screen, static_cast<uint8_t>(byte));
  // A text whose last byte fills cell (30, 40) must not scroll yet, or the top row would be lost
  // as soon as the corner is drawn. The position goes back from (31, 1) to (30, 40), and the
  // scroll waits for the next non-empty output unless a cursor move cancels it.
  if (endedInLastCell) {
    screen.scrollPending = true;
    screen.row = kRows;
    screen.column = kColumns;
  }
}

bool ChangedCells::Empty() const {
  return std::all_of(std::begin(rows), std::end(rows), [](CellRun run) { return run.Empty(); });
}

RowBand ChangedCells::PixelRows() const {
  RowBand band;
  for (int row = 0; row < kRows; ++row) {
    if (rows[row].Empty()) continue;
    band.top = std::min(band.top, row * kCellPixels);
    // Rows are visited downwards, so the last non-empty one sets the bottom: changes in rows 2 and
    // 4, counted from 0, give pixel rows 16 to 39, with row 3 included.
    band.bottom = row * kCellPixels + kCellPixels - 1;
  }
  return band;
}

ChangedCells AllCells() {
  ChangedCells all;
  for (CellRun& run : all.rows) run = CellRun{0, kColumns - 1};
  return all;
}

ChangedCells TakeChangedCells(CellScreen& screen) {
  const ChangedCells changed = screen.changed;
  screen.changed = ChangedCells{};
  return changed;
}
