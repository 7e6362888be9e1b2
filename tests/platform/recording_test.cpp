// Recording at the seam: what a run read comes back, in order, on playback;
// the file's form reads back; a damaged or foreign file is refused with a
// reason and never crashes; a playback that goes astray says where.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/input/keys.h"
#include "platform/platform.h"
#include "platform/recording/answer_compression.h"
#include "platform/recording/byte_coding.h"
#include "platform/recording/recording_session.h"

namespace {

// A little "program": each pause it prints the key it took, whether the left
// arrow is held, the clock's whole seconds and a random digit, so that its
// screens depend on every answer.
void RunEcho(int ticks) {
  for (int tick = 0; tick < ticks; ++tick) {
    const std::string key = TakeKey();
    MoveCursor(1 + tick % 30, 1);
    PutText(key.empty() ? "." : key);
    PutText(IsKeyDown(kScanLeft) ? "L" : "-");
    PutText(std::to_string(static_cast<int64_t>(ClockSeconds())));
    PutText(std::to_string(static_cast<int>(RandomUnit() * 10)));
    PauseMs(tick % 3 == 0 ? 10 : 90);
  }
}

constexpr int kEchoTicks = 300;

struct Recorded {
  std::string bytes;
  std::vector<uint32_t> prints;  // the screen at every pause
};

Recorded RecordEcho() {
  UseHeadlessBackend(1234.5);
  SeedRandom(99.0);
  RandomUnit();  // the recording starts after a draw
  HeadlessTypeAt(100, "a");
  HeadlessHoldKeyAt(200, kScanLeft, true);
  HeadlessHoldKeyAt(650, kScanLeft, false);
  HeadlessTypeAt(700, kKeyUp);
  HeadlessTypeAt(700, kKeyUp);
  HeadlessSetFocusAt(800, false);
  HeadlessTypeAt(850, "lost while unfocused");
  HeadlessSetFocusAt(900, true);
  HeadlessHoldKeyAt(950, kScanLeft, true);
  Recorded recorded;
  HeadlessOnPause([&](int32_t) { recorded.prints.push_back(ScreenFingerprint()); });
  RecordingHeader header;
  header.gameVersion = "test";
  header.carried = {7, -8};
  StartRecording(header);
  RunEcho(kEchoTicks);
  recorded.bytes = TakeRecording();
  HeadlessOnPause(nullptr);
  return recorded;
}

// Plays `bytes` back through the echo, on a backend whose own input differs.
std::string PlayEcho(const std::string& bytes, int ticks, std::vector<uint32_t>* prints = nullptr) {
  UseHeadlessBackend(5.0);
  HeadlessHoldKeyAt(0, kScanLeft, true);
  HeadlessTypeAt(0, "z");
  SeedRandom(1.0);
  if (prints) HeadlessOnPause([prints](int32_t) { prints->push_back(ScreenFingerprint()); });
  SetPlaybackSpeed(1);  // the headless pauses are virtual: real speed costs nothing
  RecordingHeader header;
  std::string reason;
  if (!StartPlayback(bytes, PlaybackLimits{}, header, reason)) return reason;
  std::string stopped;
  try {
    RunEcho(ticks);
  } catch (const PlaybackStopped& stop) {
    stopped = stop.what();
  }
  int64_t pauses = 0;
  HeadlessOnPause(nullptr);
  return FinishPlayback(stopped, pauses, reason) ? "whole" : reason;
}

TEST(RecordingTest, PlaybackGivesTheSameScreensAtEveryPause) {
  const Recorded recorded = RecordEcho();
  std::vector<uint32_t> prints;
  EXPECT_EQ(PlayEcho(recorded.bytes, kEchoTicks, &prints), "whole");
  ASSERT_EQ(prints.size(), recorded.prints.size());
  for (size_t i = 0; i < prints.size(); ++i) EXPECT_EQ(prints[i], recorded.prints[i]) << i;
}

TEST(RecordingTest, HeaderReadsBackWithTheRandomPositionAndTheCarriedState) {
  const Recorded recorded = RecordEcho();
  Recording decoded;
  std::string reason;
  ASSERT_TRUE(DecodeRecording(recorded.bytes, decoded, reason)) << reason;
  EXPECT_EQ(decoded.header.gameVersion, "test");
  EXPECT_EQ(decoded.header.randomDraws, 1u);
  EXPECT_EQ(decoded.header.carried, (std::vector<int32_t>{7, -8}));
  EXPECT_EQ(decoded.header.pauses, kEchoTicks);
  EXPECT_EQ(decoded.header.clockStart, 1234);
  EXPECT_EQ(EncodeRecording(decoded), recorded.bytes);
}

TEST(RecordingTest, AGameThatGoesAnotherWaySaysWhere) {
  const Recorded recorded = RecordEcho();
  EXPECT_NE(PlayEcho(recorded.bytes, kEchoTicks - 1).find("ended at tick 299, before"),
            std::string::npos);
  EXPECT_NE(PlayEcho(recorded.bytes, kEchoTicks + 1).find("at tick 300 the game reads a key past"),
            std::string::npos);
}

TEST(RecordingTest, ClockAnswersInWholeSecondsWhileRecording) {
  UseHeadlessBackend(10.75);
  const double live = ClockSeconds();
  StartRecording(RecordingHeader{});
  const double recorded = ClockSeconds();
  TakeRecording();
  EXPECT_EQ(live, 10.75);
  EXPECT_EQ(recorded, 10.0);
}

// Answers taken in the middle of a tick stop at the tick's start: a piece
// holds whole ticks, whatever the game read since; what the game reads after
// its last pause comes with the end. Pieces and end make the whole stream.
TEST(RecordingTest, AnswersTakenSoFarEndAtTheLastPause) {
  UseHeadlessBackend();
  HeadlessTypeAt(300, "a");
  std::vector<std::string> pieces;
  std::string rest;
  RecordingListener listener;
  listener.ended = [&rest](std::string answers, int64_t, uint32_t) { rest = std::move(answers); };
  SetRecordingListener(listener);
  EXPECT_EQ(TakeStreamChunk(), "");  // no recording
  StartRecording(RecordingHeader{});
  for (int tick = 0; tick < 40; ++tick) {
    TakeKey();
    if (tick % 7 == 3) pieces.push_back(TakeStreamChunk());
    IsKeyDown(kScanLeft);
    PauseMs(90);
  }
  TakeKey();
  const std::string bytes = TakeRecording();
  SetRecordingListener({});
  Recording recording;
  std::string reason;
  ASSERT_TRUE(DecodeRecording(bytes, recording, reason)) << reason;
  std::string joined;
  ASSERT_EQ(pieces.size(), 6u);
  for (size_t i = 0; i < pieces.size(); ++i) {
    joined += pieces[i];
    // Whole answers up to the last pause before the tick it was taken in.
    AnswerReader reader(pieces[i]);
    Answer answer{};
    int pauses = 0;
    while (reader.Next(answer)) pauses += answer.kind == Answer::Kind::Pause ? 1 : 0;
    EXPECT_TRUE(reader.AtEnd()) << i;
    EXPECT_EQ(answer.kind, Answer::Kind::Pause) << i;
    EXPECT_EQ(pauses, i == 0 ? 3 : 7) << i;
  }
  EXPECT_EQ(rest.substr(rest.size() - 1), std::string(1, '\0'));  // the last key: none
  EXPECT_EQ(joined + rest, recording.answers);
}

// A backend whose clock runs at `rate` times the pauses, from `origin`: a
// frozen or slowed clock is a recording made to play with more time than it
// had; a clock running ahead is a slow machine.
struct PacedClock {
  static inline double origin = 0;
  static inline double rate = 1;
  static inline int64_t nowMs = 0;
  static void Use(double from, double pace) {
    origin = from;
    rate = pace;
    nowMs = 0;
    UseHeadlessBackend();  // a blank screen and no keys
    UseBackend(
        Backend{.open = nullptr,
                .pause = [](int32_t ms) { nowMs += ms; },
                .clockSeconds = [] { return origin + rate * static_cast<double>(nowMs) / 1000; },
                .beep = nullptr,
                .waitForKey = nullptr});
  }
};

TEST(RecordingTest, TheClockMustKeepUpWithThePausesAsked) {
  struct Case {
    const char* what;
    double origin;
    double rate;
    const char* outcome;  // "whole", or part of the reason
  };
  const Case cases[] = {
      {"frozen", 50.0, 0.0,
       "at tick 17 the clock falls behind the pauses: 0 s after 1050 ms of pauses"},
      {"at half the pace", 50.0, 0.5, "the clock falls behind the pauses"},
      {"at the pace from a whole second", 50.0, 1.0, "whole"},
      {"at the pace from just before a second", 50.999, 1.0, "whole"},
      {"ahead (a slow machine)", 50.25, 3.0, "whole"},
  };
  for (const Case& c : cases) {
    PacedClock::Use(c.origin, c.rate);
    SeedRandom(3.0);
    StartRecording(RecordingHeader{});
    RunEcho(kEchoTicks);
    const std::string bytes = TakeRecording();
    const std::string played = PlayEcho(bytes, kEchoTicks);
    EXPECT_NE(played.find(c.outcome), std::string::npos) << c.what << ": " << played;
  }
}

TEST(RecordingTest, ViewerKeysHoldSpeedUpAndEnd) {
  SetPlaybackSpeed(1);
  SetPlaybackHeld(false);
  ViewerKey(" ");
  EXPECT_TRUE(PlaybackHeld());
  ViewerKey(" ");
  EXPECT_FALSE(PlaybackHeld());
  for (const int expected : {2, 4, 8, 16, 1}) {
    ViewerKey("f");
    EXPECT_EQ(PlaybackSpeed(), expected);
  }
  const Recorded recorded = RecordEcho();
  UseHeadlessBackend();
  HeadlessTypeAt(900, kKeyEscape);  // pressed while watching
  RecordingHeader header;
  std::string reason;
  ASSERT_TRUE(StartPlayback(recorded.bytes, PlaybackLimits{}, header, reason));
  std::string stopped;
  try {
    RunEcho(kEchoTicks);
  } catch (const PlaybackStopped& stop) {
    stopped = stop.what();
  }
  int64_t pauses = 0;
  EXPECT_FALSE(FinishPlayback(stopped, pauses, reason));
  EXPECT_NE(reason.find("ended by the viewer"), std::string::npos) << reason;
  EXPECT_LT(pauses, kEchoTicks);
}

// A file with a valid checksum around whatever header and answers a test wants.
std::string Sealed(std::string body) {
  body = "QNKR" + body;
  PutFixed(body, Fnv64(body), 8);
  return body;
}

TEST(RecordingTest, DamagedOrForeignFilesAreRefusedWithAReason) {
  const std::string good = RecordEcho().bytes;
  std::string otherFormat;
  PutVarint(otherFormat, kRecordingFormatVersion + 1);
  struct Case {
    std::string bytes;
    std::string reason;
  };
  const Case cases[] = {
      {"", "not a Quenk recording"},
      {"quenk replay 1\norigin 5\n", "not a Quenk recording"},
      {good.substr(0, good.size() - 1), "checksum"},
      {good.substr(0, 12), "checksum"},
      {good + "x", "checksum"},
      {Sealed(otherFormat), "recording format " + std::to_string(kRecordingFormatVersion + 1)},
      {Sealed(std::string("\x01\x7f", 2)), "header"},
  };
  for (const Case& c : cases) {
    Recording decoded;
    std::string reason;
    EXPECT_FALSE(DecodeRecording(c.bytes, decoded, reason));
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
  }
  // Every cut and every flipped bit is refused.
  for (size_t length = 0; length < good.size(); ++length) {
    Recording decoded;
    std::string reason;
    EXPECT_FALSE(DecodeRecording(good.substr(0, length), decoded, reason)) << length;
  }
  for (size_t at = 0; at < good.size(); ++at) {
    std::string altered = good;
    altered[at] = static_cast<char>(altered[at] ^ 0x10);
    Recording decoded;
    std::string reason;
    EXPECT_FALSE(DecodeRecording(altered, decoded, reason)) << at;
  }
}

TEST(RecordingTest, AFileAskingForMoreTicksThanAllowedIsRefusedBeforePlaying) {
  const std::string bytes = RecordEcho().bytes;
  RecordingHeader header;
  std::string reason;
  EXPECT_FALSE(StartPlayback(bytes, PlaybackLimits{kEchoTicks - 1, 0}, header, reason));
  EXPECT_NE(reason.find("300 ticks, more than the 299 allowed"), std::string::npos) << reason;
  EXPECT_FALSE(PlaybackNow());
}

TEST(RecordingTest, CompressionGivesBackTheBytes) {
  std::mt19937 noise(7);
  std::string random(5000, '\0');
  for (char& byte : random) byte = static_cast<char>(noise());
  std::string ticks;
  for (int i = 0; i < 3000; ++i) ticks += i % 11 == 0 ? "\x05\x02\x06\x5a" : "\x00\x03\x06\x5a";
  for (const std::string& bytes : {std::string(), std::string("a"), random, ticks}) {
    const std::string packed = Compress(bytes);
    std::string unpacked;
    ASSERT_TRUE(Decompress(packed, bytes.size(), unpacked));
    EXPECT_EQ(unpacked, bytes);
    EXPECT_FALSE(Decompress(packed, bytes.size() + 1, unpacked));
  }
  EXPECT_LT(Compress(ticks).size(), ticks.size() / 20);
  std::string unpacked;
  EXPECT_FALSE(Decompress("\x80\x05", 10, unpacked));  // a copy from before the start
}

}  // namespace
