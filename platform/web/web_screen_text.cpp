// The screen as text for the page (screen_text.js), which says what a screen
// shows in a live region for players who cannot see the canvas.
#include <emscripten.h>

#include <string>

#include "platform/screen_text.h"

namespace {

std::string lastText;  // kept until the next call: the page reads it in place

}  // namespace

extern "C" {

// 30 lines of 40 characters in UTF-8, each ended by "\n".
EMSCRIPTEN_KEEPALIVE const char* quenk_screen_text() {
  lastText = ScreenText();
  return lastText.c_str();
}
}
