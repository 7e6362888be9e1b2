// "TIME OVER" in block letters over the play field, held for three seconds.
// Rows 1-3 and 27-30 and the scenery on the right stay as they are.
#include "game/screens/time_over_banner.h"

#include "game/game_state.h"
#include "game/screens/status_lines.h"
#include "platform/platform.h"

namespace {

constexpr int32_t kBannerPauseMs = 3000;

constexpr std::string_view kBlankRow = "                                    ";
constexpr std::string_view kBannerRows[] = {
    kBlankRow,
    kBlankRow,
    kBlankRow,
    kBlankRow,
    "       TTTTT   III   M   M  EEEEE   ",
    "         T      I    MM MM  E       ",
    "         T      I    M M M  EEE     ",
    "         T      I    M M M  E       ",
    "         T     III   M   M  EEEEE   ",
    kBlankRow,
    kBlankRow,
    kBlankRow,
    kBlankRow,
    "        OOO   V   V  EEEEE  RRRR    ",
    "       O   O  V   V  E      R   R   ",
    "       O   O  V   V  EEEE   RRRR    ",
    "       O   O   V V   E      R   R   ",
    "        OOO     V    EEEEE  R   R   ",
    kBlankRow,
    // One column wider: the scenery starts a column further right down here.
    "                                     ",
    "                                     ",
    "                                     ",
    "                                     ",
};

}  // namespace

void ShowTimeOver() {
  SetColour(kStatusColour);
  MoveCursor(4, 1);
  for (std::string_view row : kBannerRows) PutText(row, true);
  PauseMs(kBannerPauseMs);
}
