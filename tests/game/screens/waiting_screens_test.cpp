// The game's pauses that end a turn only waiting for a key, through a whole
// run: on the title, the instructions and the quit dialog, never in play,
// and not in the dialog while the clock blinks (each turn redraws it).
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/headless/headless.h"
#include "platform/input/keys.h"
#include "platform/platform.h"
#include "platform/screen_text.h"
#include "platform/waiting_turns.h"
#include "tests/support/replay_run.h"

namespace {

constexpr int kPausesOnEachScreen = 20;
constexpr int kTicksBeforeQuitting = 30;

enum class Screen { kTitle, kInstructions, kDialog, kBlinkingDialog, kPlay };

Screen ScreenShown(bool blinking) {
  const std::string text = ScreenText();
  if (text.find("QUIT? [Y/N]") != std::string::npos) {
    return blinking ? Screen::kBlinkingDialog : Screen::kDialog;
  }
  if (text.find("press space key") != std::string::npos) return Screen::kTitle;
  if (text.find("be careful !") != std::string::npos) return Screen::kInstructions;
  return Screen::kPlay;
}

// 1 to 9 seconds left: the clock (row 29, columns 7-9) blinks.
bool ClockBlinks() {
  return ReadGlyph(29, 7) == '0' && ReadGlyph(29, 8) == '0' && ReadGlyph(29, 9) >= '1' &&
         ReadGlyph(29, 9) <= '9';
}

struct Verdicts {
  int pauses = 0;
  int onlyWaiting = 0;
};

// Plays a run: waits on the title, the instructions and the dialog, plays
// on once from the dialog, then waits until the clock blinks, quits from the
// dialog, and leaves from the title.
class WaitingPlayer {
 public:
  void OnPause() {
    const Screen screen = ScreenShown(blinkingDialog_);
    Verdicts& verdicts = byScreen[screen];
    ++verdicts.pauses;
    if (LatestPauseOnlyWaits()) ++verdicts.onlyWaiting;
    if (screen != last_) pausesHere_ = 0;
    last_ = screen;
    ++pausesHere_;
    if (screen == Screen::kPlay) return Play();
    if (pausesHere_ != kPausesOnEachScreen) return;
    switch (screen) {
      case Screen::kTitle:
        HeadlessType(gamesPlayed_++ == 0 ? kKeySpace : kKeyEscape);
        break;
      case Screen::kInstructions:
        HeadlessType("n");
        break;
      case Screen::kDialog:
        HeadlessType("n");
        break;
      case Screen::kBlinkingDialog:
        HeadlessType("y");
        break;
      case Screen::kPlay:
        break;
    }
  }

  std::map<Screen, Verdicts> byScreen;

 private:
  void Play() {
    if (asked_ == 0 && pausesHere_ == kTicksBeforeQuitting) {
      ++asked_;
      HeadlessType(kKeyEscape);
    } else if (asked_ == 1 && ClockBlinks()) {
      ++asked_;
      blinkingDialog_ = true;
      HeadlessType(kKeyEscape);
    }
  }

  Screen last_ = Screen::kPlay;
  int pausesHere_ = 0;
  int gamesPlayed_ = 0;
  int asked_ = 0;
  bool blinkingDialog_ = false;
};

TEST(WaitingScreensTest, OnlyTheScreensWaitingForAKeyWithNothingBlinkingWait) {
  WaitingPlayer player;
  RecordRun(kHeadlessClockOrigin, [&](int32_t) { player.OnPause(); });
  auto& seen = player.byScreen;
  // All but the turn that drew and the one that took the key.
  for (const Screen screen : {Screen::kTitle, Screen::kInstructions, Screen::kDialog}) {
    SCOPED_TRACE(static_cast<int>(screen));
    EXPECT_GE(seen[screen].pauses, kPausesOnEachScreen);
    EXPECT_GE(seen[screen].onlyWaiting, kPausesOnEachScreen - 2);
  }
  EXPECT_GE(seen[Screen::kPlay].pauses, kTicksBeforeQuitting);
  EXPECT_EQ(seen[Screen::kPlay].onlyWaiting, 0);
  EXPECT_GE(seen[Screen::kBlinkingDialog].pauses, kPausesOnEachScreen);
  EXPECT_EQ(seen[Screen::kBlinkingDialog].onlyWaiting, 0);
}

}  // namespace
