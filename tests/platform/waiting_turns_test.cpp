// Which pauses end a turn that only waited for a key: a turn that asked for
// a key, got none, read nothing else of the world, sounded nothing and left
// every cell as it was. Anything else a turn does makes its pause an
// ordinary one.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/headless/headless.h"
#include "platform/input/keys.h"
#include "platform/platform.h"
#include "platform/waiting_turns.h"

namespace {

struct TurnCase {
  const char* what;
  std::function<void()> turn;
  bool onlyWaits;
};

// The verdict of the pause ending `turn`, after a turn that drew the screen
// and one that only waited.
bool VerdictAfter(const std::function<void()>& turn) {
  MoveCursor(5, 3);
  PutText("waiting");
  PauseMs(10);
  TakeKey();
  PauseMs(10);
  turn();
  PauseMs(10);
  return LatestPauseOnlyWaits();
}

TEST(WaitingTurnsTest, OnlyATurnThatAskedForAKeyAndDidNothingElseWaits) {
  const TurnCase cases[] = {
      {"asked for a key, none came", [] { TakeKey(); }, true},
      {"asked twice, drew the same text again",
       [] {
         TakeKey();
         MoveCursor(5, 3);
         PutText("waiting");
         TakeKey();
       },
       true},
      {"read a cell", [] { TakeKey(), ReadGlyph(5, 3); }, true},
      {"asked for nothing", [] {}, false},
      {"got a key", [] { HeadlessType("x"), TakeKey(); }, false},
      {"changed a cell", [] { TakeKey(), MoveCursor(5, 3), PutText("W"); }, false},
      {"changed only a colour", [] { TakeKey(), SetColour(4), MoveCursor(5, 3), PutText("w"); },
       false},
      {"read a held key", [] { TakeKey(), IsKeyDown(kScanSpace); }, false},
      {"read the clock", [] { TakeKey(), ClockSeconds(); }, false},
      {"drew a random number", [] { TakeKey(), RandomUnit(); }, false},
      {"beeped", [] { TakeKey(), PutText("\a"); }, false},
  };
  for (const TurnCase& turnCase : cases) {
    SCOPED_TRACE(turnCase.what);
    UseHeadlessBackend();
    EXPECT_EQ(VerdictAfter(turnCase.turn), turnCase.onlyWaits);
  }
}

TEST(WaitingTurnsTest, TheTurnThatDrewAndTheOneAfterAKeyDoNotWait) {
  UseHeadlessBackend();
  PutText("title");
  TakeKey();
  PauseMs(10);
  EXPECT_FALSE(LatestPauseOnlyWaits()) << "the turn that drew";
  TakeKey();
  PauseMs(10);
  EXPECT_TRUE(LatestPauseOnlyWaits());
  HeadlessType(" ");
  TakeKey();
  PauseMs(10);
  EXPECT_FALSE(LatestPauseOnlyWaits()) << "the turn that took a key";
}

}  // namespace
