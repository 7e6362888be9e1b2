// The instructions, shown before the first game of a run only: a picture of
// the hoist and its moves, a picture of a grip, and how to play.
#include "game/screens/instructions_screen.h"

#include <string>

#include "game/game_state.h"
#include "game/screens/menu_colours.h"
#include "game/screens/screen_drawing.h"
#include "platform/platform.h"

namespace {

constexpr int32_t kPollMs = 10;
// Steel 7 and cable 8 are the numbers hoist_drawing.cpp uses, so the pictured hoist looks like the
// one in play; change them together.
constexpr int32_t kSteelColour = 7;
constexpr int32_t kCableColour = 8;
constexpr int32_t kWheelColour = 0;
constexpr int32_t kCabColour = 11;

// One run of text starting at a cell counted from 1. It carries a foreground only, so the
// background stays whatever was set last.
struct Piece {
  int32_t row;
  int32_t column;
  int32_t foreground;
  std::string text;
  bool endLine = false;
};

std::string Letter(char letter) {
  return std::string(1, letter);
}

// The head starts one column left of the cable, at 8, so its middle glyph falls in column 9 right
// under the cable. The jaws on row 5 stand at 8 and 10, open as in play.
const Piece kHoistPicture[] = {
    {2, 4, kSteelColour, "\xda\xc2\xc2\xc2\xc2\xc2\xc2\xc2\xc2\xc2\xc2\xbf"},  // ten T-pieces
    {3, 9, kCableColour, "\xb3"},
    {4, 8, kSteelColour, "\xda\xc1\xbf"},
    {5, 8, kSteelColour, "/ \\"},
    {6, 9, kMenuForeground, "\x18"},
    {7, 9, kMenuForeground, "|"},
    {8, 9, kMenuForeground, "\x19"},
    {5, 5, kMenuForeground, "\x1b-"},
    {5, 12, kMenuForeground, "-\x1a"},
};

// Texts start at column 18, clear of the rail, whose 12 glyphs from column 4 end at 15. The rule's
// 38 glyphs from column 2 end at 39, inside the 40 columns.
const Piece kFirstTexts[] = {
    {2, 18, kMenuForeground, "    -  updated -     "},
    {4, 18, kMenuForeground, "   QUENK can move    "},
    {6, 18, kMenuForeground, "       FREELY        "},
    {8, 18, kMenuForeground, "   in this version   "},
    {10, 2, kMenuForeground, Repeated(196, 38)},
};

// The letters keep their play-field colours.
const Piece kGripPicture[] = {
    {12, 4, kCableColour, "\xb3"},     {13, 4, kCableColour, "\xb3"},
    {14, 4, kCableColour, "\xb3"},     {15, 4, kCableColour, "\xb3"},
    {16, 4, kCableColour, "\xb3"},     {16, 5, LetterColour('B'), "  B"},
    {16, 8, LetterColour('C'), " C"},  {16, 10, LetterColour('D'), " D"},
    {16, 12, LetterColour('E'), " E"}, {17, 3, kSteelColour, "\xda\xc1\xbf"},
    {18, 3, kSteelColour, "\\"},       {18, 4, LetterColour('A'), Letter('A')},
    {18, 5, kSteelColour, "/"},        {20, 4, kMenuForeground, "__"},
    {20, 6, kCabColour, "\xdb"},       {21, 4, kWheelColour, "O O"},
};

// Each ended by a line end; the last one ends on row 29, so nothing scrolls.
const Piece kSecondTexts[] = {
    {12, 18, kMenuForeground, "   use SPACE KEY to   ", true},
    {14, 18, kMenuForeground, "  PICK UP or RELEASE  ", true},
    {16, 18, kMenuForeground, "    the letter and    ", true},
    {18, 18, kMenuForeground, " DROP it on the TRUCK ", true},
    {20, 18, kMenuForeground, "    alphabetically    ", true},
    {22, 2, kMenuForeground, Repeated(196, 38), true},
    {24, 1, kMenuForeground, "    Move other letters first if they   ", true},
    {25, 1, kMenuForeground, "      block your way to the truck      ", true},
    {27, 1, kMenuForeground, " When QUENK is at the highest position,", true},
    {28, 1, kMenuForeground, "      it can't release the letter.     ", true},
    {29, 1, kMenuForeground, "             be careful !              ", true},
};

// N is deduced from the table itself, so pieces can be added or removed without a count to keep in
// step.
template <size_t N>
void DrawPieces(const Piece (&pieces)[N]) {
  for (const Piece& piece : pieces) {
    SetColour(piece.foreground);
    // Placing the cursor before any output also cancels the scroll that ClearScreen leaves
    // pending.
    MoveCursor(piece.row, piece.column);
    PutText(piece.text, piece.endLine);
  }
}

}  // namespace

void ShowInstructionsScreen() {
  if (ShowInstructions == kFalse) return;
  // Cleared before the wait, so on later rounds of RunProgram's loop the call returns at once and
  // draws nothing.
  ShowInstructions = kFalse;
  // The title screen's colours are still current: everything lies on 9.
  ClearScreen();
  DrawPieces(kHoistPicture);
  DrawPieces(kFirstTexts);
  DrawPieces(kGripPicture);
  DrawPieces(kSecondTexts);
  // Any key ends the wait and is used up by it. The pause comes first, so the screen stays for at
  // least one poll even when a key is already queued.
  do {
    PauseMs(kPollMs);
  } while (TakeKey().empty());
}
