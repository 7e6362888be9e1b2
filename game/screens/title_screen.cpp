// The title screen: QUENK in block letters; space plays, Escape leaves.
#include "game/screens/title_screen.h"

#include <string>

#include "game/game_state.h"
#include "game/screens/key_choice.h"
#include "game/screens/menu_colours.h"
#include "game/screens/screen_drawing.h"
#include "platform/input/keys.h"
#include "platform/platform.h"

namespace {

constexpr int32_t kPollMs = 10;
constexpr int32_t kBannerTop = 9;

// Each letter is drawn with its own character, in boxes at columns 4-8,
// 11-15, 18-22, 25-29 and 32-36.
constexpr std::string_view kBanner[] = {
    "    QQQ   U   U  EEEEE  N   N  K   K", "   Q   Q  U   U  E      NN  N  K  K ",
    "   Q   Q  U   U  EEEE   N N N  KKK  ", "   Q  Q   U   U  E      N  NN  K  K ",
    "    QQ Q   UUU   EEEEE  N   N  K   K",
};

void DrawTitle() {
  SetColour(kMenuForeground, kMenuBackground);
  ClearScreen();
  for (int32_t line = 0; line < 5; ++line) {
    MoveCursor(kBannerTop + line, 1);
    PutText(kBanner[line]);
  }
  MoveCursor(17, 1);
  PutText("      *** free movement version ***");
  MoveCursor(23, 1);
  PutText("            press space key");
}

}  // namespace

// Keys already waiting are taken one per poll; only a space or an Escape
// ends the wait.
void ShowTitleScreen() {
  DrawTitle();
  std::string key;
  do {
    key = TakeKey();
    GameState.TitleChoice = key == kKeyEscape ? kTrue : kFalse;
    PauseMs(kPollMs);
  } while (KeyChoice(key, "\x1b ") == 0);
}
