// The character-cell screen shared by every backend: a 40 x 30 grid of cells,
// the 320 x 240 surface of palette indexes they are painted on, the print
// position and the scroll rule. None of this locks; platform.cpp does.
#pragma once

#include <cstdint>
#include <string_view>

inline constexpr int kRows = 30;
inline constexpr int kColumns = 40;
inline constexpr int kCellPixels = 8;
inline constexpr int kSurfaceWidth = kColumns * kCellPixels;
inline constexpr int kSurfaceHeight = kRows * kCellPixels;

struct Cell {
  uint8_t glyph;
  uint8_t foreground;
  uint8_t background;
};

// A band of pixel rows, top to bottom inclusive; empty when top > bottom.
struct RowBand {
  int top = kSurfaceHeight;
  int bottom = -1;
  bool Empty() const { return top > bottom; }
};

// A run of cells on one row, columns first to last inclusive, counted from
// 0; empty when first > last.
struct CellRun {
  int first = kColumns;
  int last = -1;
  bool Empty() const { return first > last; }
};

// The cells painted since the presenter last looked: one run on each row,
// from the first painted cell to the last.
struct ChangedCells {
  CellRun rows[kRows];
  bool Empty() const;
  RowBand PixelRows() const;  // the band of pixel rows holding every run
};

// Every cell of the screen.
ChangedCells AllCells();

struct CellScreen {
  Cell cells[kRows][kColumns];                     // [row - 1][column - 1]
  uint8_t surface[kSurfaceHeight][kSurfaceWidth];  // palette indexes
  int row;     // print position, from 1; 31 after a wrap off the last row
  int column;  // print position, from 1
  uint8_t foreground;
  uint8_t background;
  bool scrollPending;
  ChangedCells changed;  // cells painted since the presenter last looked
  int beeps;             // beeps output and not yet sounded
};

// All cells blank in 15 on 0, the surface in colour 0, position (1, 1).
void ResetCellScreen(CellScreen& screen);

void SetScreenColours(CellScreen& screen, int foreground, int background);
void SetScreenForeground(CellScreen& screen, int foreground);
void MoveScreenCursor(CellScreen& screen, int row, int column);

// One output: the bytes of a text, or a line end when `text` is "\n".
void OutputText(CellScreen& screen, std::string_view text);

// The cells changed since the last call, which empties the record.
ChangedCells TakeChangedCells(CellScreen& screen);
