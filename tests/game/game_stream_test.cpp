// A game streamed while it is played: the chunks, header and end a recording
// gives as it goes make the very file the recording makes at the end (the
// same bytes, the same run identity); a live replay fed chunk by chunk
// proves the same score, and stops at the tick of a chunk the game could
// not have read; chunks not cut just after a pause are refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_recording.h"
#include "game/game_state.h"
#include "platform/headless/headless.h"
#include "platform/input/keys.h"
#include "platform/recording/byte_coding.h"
#include "platform/recording/stream_format.h"
#include "platform/screen_text.h"
#include "tests/support/forged_answers.h"
#include "tests/support/replay_run.h"
#include "tests/support/test_player.h"
#include "verify/verify_run.h"

namespace {

constexpr int32_t kMenuPollMs = 10;
constexpr int32_t kTickMs = 90;
constexpr int kTicksPerChunk = 23;  // about two seconds of play

bool Shows(const char* text) {
  return ScreenText().find(text) != std::string::npos;
}

// One game streamed as the client streams it: the header once recording has
// started, a chunk every so many pauses, then the rest and the end from the
// recording the game hands over when it ends.
struct Streamed {
  std::string header;
  std::vector<std::string> chunks;
  std::string end;
  std::string recording;  // what the game recorded whole
};

Streamed StreamOneGame() {
  Streamed streamed;
  int pauses = 0;
  int titles = 0;
  bool onTitle = false;
  const auto player = [&](int32_t ms) {
    if (RecordingNow()) {
      if (streamed.header.empty()) streamed.header = EncodeStreamHeader(RecordingHeaderNow());
      if (++pauses % kTicksPerChunk == 0) streamed.chunks.push_back(TakeStreamChunk());
    }
    const bool title = ms == kMenuPollMs && Shows("press space key");
    if (title && !onTitle) HeadlessType(++titles <= 1 ? kKeySpace : kKeyEscape);
    onTitle = title;
    if (ms == kMenuPollMs && Shows("PICK UP or RELEASE")) HeadlessType("i");
    if (ms != kTickMs) return;
    if (GameState.Stage < 3) return TestPlayerStep();
    if (Shows("QUIT? [Y/N]")) return HeadlessType("y");
    if (GameState.QuitConfirmed == 0) HeadlessType(kKeyEscape);
  };
  const std::vector<RecordedGame> games = RecordRun(2468.25, player);
  EXPECT_EQ(games.size(), 1u);
  streamed.recording = games.at(0).recording;
  Recording whole;
  std::string reason;
  EXPECT_TRUE(DecodeRecording(streamed.recording, whole, reason)) << reason;
  size_t sent = 0;
  for (const std::string& chunk : streamed.chunks) sent += chunk.size();
  streamed.chunks.push_back(whole.answers.substr(sent));
  streamed.end = EncodeStreamEnd({whole.header.pauses, whole.header.finalFingerprint});
  return streamed;
}

// The recording a server makes of a stream: every part read as it arrives.
std::string Assembled(const Streamed& streamed) {
  RecordingHeader header;
  StreamEnd end;
  ChunkCheck check;
  std::string answers;
  std::string reason;
  EXPECT_TRUE(DecodeStreamHeader(streamed.header, header, reason)) << reason;
  for (const std::string& chunk : streamed.chunks) {
    EXPECT_TRUE(CheckChunk(chunk, check, reason)) << reason;
    answers += chunk;
  }
  EXPECT_TRUE(DecodeStreamEnd(streamed.end, end, reason)) << reason;
  Recording recording;
  EXPECT_TRUE(AssembleRecording(header, answers, end, recording, reason)) << reason;
  return EncodeRecording(recording);
}

// A live replay of the stream's chunks; `asked` counts the chunks taken.
VerifiedRun VerifyLive(const Streamed& streamed, const std::vector<std::string>& chunks, bool ended,
                       size_t* asked = nullptr) {
  RecordingHeader header;
  std::string reason;
  EXPECT_TRUE(DecodeStreamHeader(streamed.header, header, reason)) << reason;
  size_t next = 0;
  LiveSource source;
  source.moreAnswers = [&](std::string& append) {
    if (next == chunks.size()) return LiveAnswers::Over;
    append += chunks[next++];
    return LiveAnswers::Came;
  };
  source.end = [&](StreamEnd& end) {
    std::string why;
    return ended && DecodeStreamEnd(streamed.end, end, why);
  };
  const VerifiedRun run = VerifyLiveRun(header, VerifyLimits{VerifyLimits{}.maxTicks, 0}, source);
  if (asked) *asked = next;
  return run;
}

class GameStreamTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { streamed_ = StreamOneGame(); }
  static Streamed streamed_;
};

Streamed GameStreamTest::streamed_;

TEST_F(GameStreamTest, AStreamedGameAssemblesToTheFileItsRecordingMakes) {
  ASSERT_GT(streamed_.chunks.size(), 10u);
  // The same bytes, so the same run (the server's live tests send both).
  EXPECT_EQ(Assembled(streamed_), streamed_.recording);
}

TEST_F(GameStreamTest, ALiveReplayProvesWhatTheWholeRecordingProves) {
  const VerifiedRun whole = VerifyRun(streamed_.recording, VerifyLimits{});
  ASSERT_TRUE(whole.whole) << whole.reason;
  const VerifiedRun live = VerifyLive(streamed_, streamed_.chunks, true);
  EXPECT_TRUE(live.whole) << live.reason;
  EXPECT_EQ(live.score, whole.score);
  EXPECT_EQ(live.stage, whole.stage);
  EXPECT_EQ(live.ticks, whole.ticks);
  EXPECT_GT(live.score, 0);
}

// Each chunk's ticks: the pauses in the chunks before it, and through it.
std::pair<int64_t, int64_t> TicksOf(const std::vector<std::string>& chunks, size_t index) {
  ChunkCheck check;
  std::string reason;
  for (size_t i = 0; i < index; ++i) CheckChunk(chunks[i], check, reason);
  const int64_t before = check.pauses;
  CheckChunk(chunks[index], check, reason);
  return {before, check.pauses};
}

// The tick a one-line reason names ("... at tick N ...").
int64_t TickNamed(const std::string& reason) {
  const size_t at = reason.find("at tick ");
  return at == std::string::npos ? -1 : std::stoll(reason.substr(at + 8));
}

TEST_F(GameStreamTest, AForgedChunkStopsTheLiveReplayAtItsTick) {
  const size_t forgedAt = streamed_.chunks.size() / 2;
  std::vector<std::string> chunks = streamed_.chunks;
  chunks[forgedAt] = WithForgedKey(chunks[forgedAt]);
  ASSERT_FALSE(chunks[forgedAt].empty());
  size_t asked = 0;
  const VerifiedRun run = VerifyLive(streamed_, chunks, true, &asked);
  EXPECT_FALSE(run.whole);
  const auto [first, last] = TicksOf(chunks, forgedAt);
  const int64_t tick = TickNamed(run.reason);
  EXPECT_GE(tick, first) << run.reason;
  EXPECT_LE(tick, last) << run.reason;
  // It stops there, without waiting for the rest of the game.
  EXPECT_LE(asked, forgedAt + 2);
}

TEST_F(GameStreamTest, AStreamThatStopsOrEndsAmissIsNotWhole) {
  const std::vector<std::string>& chunks = streamed_.chunks;
  const std::vector<std::string> cut(chunks.begin(), chunks.begin() + chunks.size() / 2);
  std::vector<std::string> longer = chunks;
  longer.push_back(chunks.back());
  struct Case {
    std::vector<std::string> chunks;
    bool ended;
    const char* reason;
  };
  const Case cases[] = {
      {cut, true, "past the recording's end"},
      {cut, false, "stopped before the game's end"},
      {chunks, false, "stopped before the game's end"},
      {longer, true, "the stream goes on past it"},
  };
  for (const Case& c : cases) {
    const VerifiedRun run = VerifyLive(streamed_, c.chunks, c.ended);
    EXPECT_FALSE(run.whole) << c.reason;
    EXPECT_NE(run.reason.find(c.reason), std::string::npos) << c.reason << ": " << run.reason;
  }
}

// A watcher whose game has gone quiet (the next chunk not yet come) can
// still leave: between two asks the seam serves the display and takes the
// viewer's keys, where it used to wait on the network alone.
TEST_F(GameStreamTest, AViewerWaitingForTheNextChunkCanLeave) {
  constexpr int kAsksBeforeEscape = 3;
  constexpr int kMostAsks = 50;  // past it the stream ends, and the test fails
  UseHeadlessBackend();
  RecordingHeader header;
  std::string reason;
  ASSERT_TRUE(DecodeStreamHeader(streamed_.header, header, reason)) << reason;
  bool gaveFirst = false;
  int notYet = 0;
  int64_t waitingFrom = 0;
  LiveSource source;
  source.moreAnswers = [&](std::string& append) {
    if (!gaveFirst) {
      gaveFirst = true;
      append += streamed_.chunks.front();
      return LiveAnswers::Came;
    }
    if (++notYet == 1) waitingFrom = HeadlessNowMs();
    if (notYet == kAsksBeforeEscape) HeadlessType(kKeyEscape);
    return notYet > kMostAsks ? LiveAnswers::Over : LiveAnswers::NotYet;
  };
  source.end = [](StreamEnd&) { return false; };
  const ReplayedGame replayed = ReplayLiveGame(header, PlaybackLimits{}, source);
  EXPECT_FALSE(replayed.whole);
  EXPECT_TRUE(PlaybackEndedByViewer()) << replayed.reason;
  EXPECT_EQ(notYet, kAsksBeforeEscape);
  EXPECT_GT(HeadlessNowMs(), waitingFrom);  // the display was served meanwhile
}

TEST(StreamFormatTest, ChunksNotOfWholeTicksInTheWritersFormAreRefused) {
  std::string twoTicks;
  AppendAnswer(twoTicks, {Answer::Kind::NewKey, 0, "a"});
  AppendAnswer(twoTicks, {Answer::Kind::Clock, 1, {}});
  AppendAnswer(twoTicks, {Answer::Kind::Pause, 90, {}});
  AppendAnswer(twoTicks, {Answer::Kind::SameKey, 0, {}});
  AppendAnswer(twoTicks, {Answer::Kind::Pause, 90, {}});
  std::string sameKeyFirst;
  AppendAnswer(sameKeyFirst, {Answer::Kind::SameKey, 0, {}});
  AppendAnswer(sameKeyFirst, {Answer::Kind::Pause, 90, {}});
  std::string keyAgain = twoTicks;
  AppendAnswer(keyAgain, {Answer::Kind::NewKey, 0, "a"});
  AppendAnswer(keyAgain, {Answer::Kind::Pause, 90, {}});
  std::string big;
  while (big.size() <= kMaxChunkBytes) AppendAnswer(big, {Answer::Kind::Pause, 90, {}});
  struct Case {
    std::string chunk;
    const char* reason;
  };
  const Case cases[] = {
      {twoTicks.substr(0, twoTicks.size() - 1), "cannot be read"},  // inside the pause
      {twoTicks.substr(0, twoTicks.size() - 2), "not end just after a pause"},
      {twoTicks.substr(0, 3), "not end just after a pause"},  // after the key
      {"", "empty"},
      {std::string(1, '\x09') + twoTicks, "cannot be read"},
      {sameKeyFirst, "repeat a key before any"},
      {keyAgain, "again as a new one"},
      {big, "longer than"},
  };
  for (const Case& c : cases) {
    ChunkCheck check;
    std::string reason;
    EXPECT_FALSE(CheckChunk(c.chunk, check, reason)) << c.reason;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.reason << ": " << reason;
    EXPECT_EQ(check.pauses, 0);
  }
  // Whole ticks go, and what follows a chunk follows on from it.
  ChunkCheck check;
  std::string reason;
  ASSERT_TRUE(CheckChunk(twoTicks, check, reason)) << reason;
  EXPECT_EQ(check.pauses, 2);
  EXPECT_FALSE(CheckChunk(keyAgain.substr(twoTicks.size()), check, reason));
  EXPECT_TRUE(CheckChunk(sameKeyFirst, check, reason)) << reason;
}

TEST(StreamFormatTest, HeadersAndEndsReadBackAndDamageIsRefused) {
  RecordingHeader header;
  header.gameVersion = "1.2.3";
  header.day = "2026-12-15";
  header.randomSeed = 0x0123456789abcdefull;
  header.randomDraws = 77;
  header.clockStart = 5000;
  header.playedAt = 1'800'000'000;
  header.fingerprintEvery = kFingerprintEvery;
  header.carried = {3, -1, 0, 1 << 30};
  const std::string bytes = EncodeStreamHeader(header);
  RecordingHeader read;
  std::string reason;
  ASSERT_TRUE(DecodeStreamHeader(bytes, read, reason)) << reason;
  EXPECT_EQ(EncodeStreamHeader(read), bytes);
  EXPECT_EQ(read.carried, header.carried);
  EXPECT_EQ(read.formatVersion, kRecordingFormatVersion);
  RecordingHeader otherEvery = header;
  otherEvery.fingerprintEvery = 32;
  for (const std::string& damaged :
       {bytes.substr(0, bytes.size() - 1), bytes + "x", "QNKR" + bytes.substr(4),
        EncodeStreamHeader(otherEvery), std::string("QNKS\x02", 5) + bytes.substr(5)}) {
    EXPECT_FALSE(DecodeStreamHeader(damaged, read, reason));
    EXPECT_FALSE(reason.empty());
  }
  const StreamEnd end{12345, 0xdeadbeef};
  StreamEnd readEnd;
  ASSERT_TRUE(DecodeStreamEnd(EncodeStreamEnd(end), readEnd, reason)) << reason;
  EXPECT_EQ(readEnd.pauses, end.pauses);
  EXPECT_EQ(readEnd.finalFingerprint, end.finalFingerprint);
  const std::string endBytes = EncodeStreamEnd(end);
  for (const std::string& damaged :
       {endBytes.substr(0, 3), endBytes + "\x01", EncodeStreamEnd({kMaxRecordingPauses + 1, 0})}) {
    EXPECT_FALSE(DecodeStreamEnd(damaged, readEnd, reason));
  }
}

TEST(StreamFormatTest, AnswersThatDoNotHoldTheEndsTicksDoNotAssemble) {
  std::string answers;
  AppendAnswer(answers, {Answer::Kind::Clock, 0, {}});
  AppendAnswer(answers, {Answer::Kind::Pause, 90, {}});
  Recording recording;
  std::string reason;
  EXPECT_TRUE(AssembleRecording(RecordingHeader{}, answers, {1, 7}, recording, reason)) << reason;
  EXPECT_EQ(recording.header.pauses, 1);
  EXPECT_EQ(recording.header.finalFingerprint, 7u);
  EXPECT_FALSE(AssembleRecording(RecordingHeader{}, answers, {2, 7}, recording, reason));
  EXPECT_FALSE(
      AssembleRecording(RecordingHeader{}, answers.substr(0, 2), {0, 7}, recording, reason));
}

}  // namespace
