// Recording input on the headless backend, the replay file's text form, and
// playing a recording back to the same screens.
#include <gtest/gtest.h>

#include <string>

#include "platform/headless/headless.h"
#include "platform/headless/replay.h"
#include "platform/input/keys.h"
#include "platform/platform.h"

namespace {

// A little "program": each pause it prints the key it took and whether the
// left arrow is held, so the screens depend on every input and its time.
void RunEcho(int ticks) {
  for (int tick = 0; tick < ticks; ++tick) {
    const std::string key = TakeKey();
    MoveCursor(1 + tick % 30, 1);
    PutText(key.empty() ? "." : key);
    PutText(IsKeyDown(kScanLeft) ? "L" : "-");
    PauseMs(90);
  }
}

Replay RecordEcho() {
  UseHeadlessBackend(1234.5);
  Replay replay;
  HeadlessRecord(&replay);
  HeadlessTypeAt(100, "a");
  HeadlessHoldKeyAt(200, kScanLeft, true);
  HeadlessHoldKeyAt(650, kScanLeft, false);
  HeadlessTypeAt(700, kKeyUp);
  HeadlessSetFocusAt(800, false);
  HeadlessTypeAt(850, "lost while unfocused");
  HeadlessSetFocusAt(900, true);
  HeadlessOnPause([](int32_t) {
    if (HeadlessNowMs() == 450) HeadlessType("b");  // typed by a "player" in the hook
  });
  RunEcho(20);
  HeadlessRecord(nullptr);
  return replay;
}

TEST(ReplayTest, RecordingHoldsEveryAppliedEventAtItsTime) {
  const Replay replay = RecordEcho();
  EXPECT_EQ(replay.clockOrigin, 1234.5);
  ASSERT_EQ(replay.events.size(), 7u);  // the unfocused key never arrived
  EXPECT_EQ(replay.events[0].ms, 100);
  EXPECT_EQ(replay.events[0].key, "a");
  EXPECT_EQ(replay.events[2].ms, 450);
  EXPECT_EQ(replay.events[2].key, "b");
  EXPECT_EQ(replay.events[4].key, std::string(kKeyUp));
  EXPECT_EQ(replay.frames.size(), 20u);
}

TEST(ReplayTest, TextFormReadsBackToTheSameReplay) {
  const Replay replay = RecordEcho();
  Replay parsed;
  std::string error;
  ASSERT_TRUE(ParseReplay(FormatReplay(replay), parsed, error)) << error;
  EXPECT_EQ(FormatReplay(parsed), FormatReplay(replay));
  EXPECT_EQ(parsed.clockOrigin, replay.clockOrigin);
}

TEST(ReplayTest, PlaybackGivesTheSameScreensTickForTick) {
  const Replay recorded = RecordEcho();
  UseHeadlessBackend(recorded.clockOrigin);
  Replay played;
  HeadlessRecord(&played);
  HeadlessPlay(recorded);
  RunEcho(20);
  HeadlessRecord(nullptr);
  ASSERT_EQ(played.frames.size(), recorded.frames.size());
  for (size_t i = 0; i < played.frames.size(); ++i) {
    EXPECT_EQ(played.frames[i].ms, recorded.frames[i].ms);
    EXPECT_EQ(played.frames[i].screenHash, recorded.frames[i].screenHash) << "frame " << i;
  }
}

TEST(ReplayTest, MalformedTextIsRefusedWithTheLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  for (const Case& c : {Case{"", "not a replay"}, Case{"quenk replay 2\n", "not a replay"},
                        Case{"quenk replay 1\nhold x 3\n", "line 2"},
                        Case{"quenk replay 1\norigin 1\ntype 5 zz\n", "line 3"},
                        Case{"quenk replay 1\nframe 5 12g\n", "line 2"},
                        Case{"quenk replay 1\njump 5\n", "line 2"}}) {
    Replay replay;
    std::string error;
    EXPECT_FALSE(ParseReplay(c.text, replay, error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

}  // namespace
