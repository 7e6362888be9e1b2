// Recorded games of the real program: whole stages played by the test player
// replay alone to the same screens and score, every game of a run as well
// as the first; the verifier proves them and refuses what is not whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_recording.h"
#include "game/game_state.h"
#include "game/game_version.h"
#include "platform/headless/headless.h"
#include "platform/input/keys.h"
#include "platform/recording/byte_coding.h"
#include "platform/recording/stream_format.h"
#include "platform/recording/stream_pieces.h"
#include "platform/screen_text.h"
#include "tests/support/replay_run.h"
#include "tests/support/test_player.h"
#include "verify/verify_run.h"

namespace {

constexpr int32_t kMenuPollMs = 10;
constexpr int32_t kTickMs = 90;

bool Shows(const char* text) {
  return ScreenText().find(text) != std::string::npos;
}

// Plays `games` games with the test player: each until stage `lastStage` is
// reached (then it quits) or the time runs out; then leaves on the title.
std::function<void(int32_t)> Player(int games, int32_t lastStage) {
  return [=, titles = 0, onTitle = false](int32_t ms) mutable {
    const bool title = ms == kMenuPollMs && Shows("press space key");
    if (title && !onTitle) HeadlessType(++titles <= games ? kKeySpace : kKeyEscape);
    onTitle = title;
    if (ms == kMenuPollMs && Shows("PICK UP or RELEASE")) HeadlessType("i");
    if (ms != kTickMs) return;
    if (GameState.Stage < lastStage) return TestPlayerStep();
    if (Shows("QUIT? [Y/N]")) return HeadlessType("y");
    if (GameState.QuitConfirmed == 0) HeadlessType(kKeyEscape);
  };
}

// What a listener heard of one game, as a live stream sends it: the header,
// the pieces (taken every kPiecePauses pauses and at every stage end) and
// the end.
struct StreamedGame {
  RecordingHeader header;
  std::vector<std::string> pieces;
  int stageEnds = 0;
  int64_t pauses = -1;
  uint32_t finalFingerprint = 0;
};

constexpr int kPiecePauses = 22;  // about 2 s of stage ticks

RecordingListener StreamInto(std::vector<StreamedGame>& games) {
  auto take = [&games] {
    std::string piece = TakeStreamChunk();
    if (!piece.empty()) games.back().pieces.push_back(std::move(piece));
  };
  return {[&games](const RecordingHeader& header) {
            games.emplace_back();
            games.back().header = header;
          },
          [take, pauses = 0](int32_t) mutable {
            if (++pauses % kPiecePauses == 0) take();
          },
          [&games, take] {
            ++games.back().stageEnds;
            take();
          },
          [&games](std::string rest, int64_t pauses, uint32_t finalFingerprint) {
            if (!rest.empty()) games.back().pieces.push_back(std::move(rest));
            games.back().pauses = pauses;
            games.back().finalFingerprint = finalFingerprint;
          }};
}

class GameRecordingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    SetRecordingListener(StreamInto(streamed_));
    games_ = RecordRun(4321.125, Player(2, 3));
    SetRecordingListener({});
  }
  static std::vector<RecordedGame> games_;
  static std::vector<StreamedGame> streamed_;
};

std::vector<RecordedGame> GameRecordingTest::games_;
std::vector<StreamedGame> GameRecordingTest::streamed_;

TEST_F(GameRecordingTest, EveryGameOfARunReplaysAloneToTheSameEnd) {
  ASSERT_EQ(games_.size(), 2u);
  for (const RecordedGame& game : games_) {
    ReplayedGame replayed;
    const RunOutcome outcome = ReplayRecording(game.recording, replayed);
    EXPECT_TRUE(replayed.whole) << replayed.reason;
    EXPECT_EQ(FormatOutcome(outcome), FormatOutcome(game.outcome));
    EXPECT_EQ(replayed.stage, 3);
  }
  EXPECT_GT(games_[0].outcome.score, 0);
  // The second game starts from what the first left: its best score.
  EXPECT_GE(games_[1].outcome.hiScore, games_[0].outcome.score);
}

TEST_F(GameRecordingTest, VerifierProvesTheScoreTheReplayReaches) {
  for (const RecordedGame& game : games_) {
    const VerifiedRun run = VerifyRun(game.recording, VerifyLimits{});
    EXPECT_TRUE(run.whole) << run.reason;
    EXPECT_EQ(run.score, game.outcome.score);
    EXPECT_EQ(run.stage, 3);
    EXPECT_GT(run.ticks, 300);
    EXPECT_EQ(run.day, "");
    EXPECT_EQ(run.gameVersion, GameVersion());
  }
}

// A game sent in pieces as it is played is the same game as its recording:
// the header heard at the start, the pieces end to end and the end make the
// very recording file, and every piece holds whole ticks: a game ends just
// after a pause.
TEST_F(GameRecordingTest, PiecesTakenWhilePlayingMakeTheWholeRecording) {
  ASSERT_EQ(streamed_.size(), games_.size());
  for (size_t i = 0; i < games_.size(); ++i) {
    const StreamedGame& game = streamed_[i];
    Recording joined{game.header, ""};
    joined.header.pauses = game.pauses;
    joined.header.finalFingerprint = game.finalFingerprint;
    for (const std::string& piece : game.pieces) joined.answers += piece;
    EXPECT_EQ(EncodeRecording(joined), games_[i].recording) << "game " << i;
    // Two stages played, the second quit: an end is heard for each.
    EXPECT_EQ(game.stageEnds, 3) << "game " << i;
    EXPECT_GT(game.pieces.size(), 10u) << "game " << i;
    for (size_t p = 0; p < game.pieces.size(); ++p) {
      AnswerReader reader(game.pieces[p]);
      Answer answer{};
      while (reader.Next(answer)) {
      }
      EXPECT_TRUE(reader.AtEnd()) << "game " << i << " piece " << p;
      EXPECT_EQ(answer.kind, Answer::Kind::Pause) << "game " << i << " piece " << p;
    }
  }
}

// The pieces a live game is sent in (StreamEveryGame): the header, chunks
// of about 2 s of play each, the end. Each chunk is whole ticks following on
// from the last, and together they make the game's very recording file.
TEST(StreamPiecesTest, AGameSentInPiecesIsItsRecording) {
  std::vector<std::string> headers, chunks, ends;
  StreamEveryGame({[&](std::string header) { headers.push_back(std::move(header)); },
                   [&](std::string chunk) { chunks.push_back(std::move(chunk)); },
                   [&](std::string end) { ends.push_back(std::move(end)); }});
  const std::vector<RecordedGame> games = RecordRun(77.5, Player(1, 2));
  StreamEveryGame({});
  ASSERT_EQ(games.size(), 1u);
  ASSERT_EQ(headers.size(), 1u);
  ASSERT_EQ(ends.size(), 1u);
  std::string reason;
  RecordingHeader header;
  StreamEnd end;
  ASSERT_TRUE(DecodeStreamHeader(headers[0], header, reason)) << reason;
  ASSERT_TRUE(DecodeStreamEnd(ends[0], end, reason)) << reason;
  ChunkCheck check;
  std::string answers;
  for (const std::string& chunk : chunks) {
    EXPECT_TRUE(CheckChunk(chunk, check, reason)) << reason;
    answers += chunk;
  }
  // A chunk every 2 s of pauses, and one more at each of the two stages' ends
  // and at the game's.
  int64_t pausedMs = 0;
  AnswerReader reader(answers);
  for (Answer answer{}; reader.Next(answer);) {
    if (answer.kind == Answer::Kind::Pause) pausedMs += answer.value;
  }
  const auto everyTwoSeconds = static_cast<size_t>(pausedMs / kChunkEveryMs);
  EXPECT_GE(chunks.size(), everyTwoSeconds);
  EXPECT_LE(chunks.size(), everyTwoSeconds + 3);
  EXPECT_GT(everyTwoSeconds, 10u);
  Recording recording;
  ASSERT_TRUE(AssembleRecording(header, answers, end, recording, reason)) << reason;
  EXPECT_EQ(EncodeRecording(recording), games[0].recording);
}

// The first game's recording with its header or its answers changed, and
// sealed again with a valid checksum, as a forger would.
std::string Forged(const std::string& bytes, const std::function<void(Recording&)>& change) {
  Recording recording;
  std::string reason;
  EXPECT_TRUE(DecodeRecording(bytes, recording, reason)) << reason;
  change(recording);
  return EncodeRecording(recording);
}

// The first clock answer moved out to where the game's whole seconds would
// no longer fit 32 bits.
std::string ClockJump(const std::string& answers) {
  std::string changed;
  AnswerReader reader(answers);
  Answer answer{};
  bool jumped = false;
  while (reader.Next(answer)) {
    if (answer.kind == Answer::Kind::Clock && !jumped) {
      answer.value = kMaxClockSeconds;
      jumped = true;
    }
    AppendAnswer(changed, answer);
  }
  return changed;
}

TEST_F(GameRecordingTest, VerifierRefusesWhatIsNotWholeWithAReason) {
  const std::string& bytes = games_[0].recording;
  std::string tail = bytes;
  tail.back() = static_cast<char>(tail.back() ^ 1);
  struct Case {
    std::string bytes;
    VerifyLimits limits;
    const char* reason;
  };
  const Case cases[] = {
      {bytes.substr(0, bytes.size() / 2), {}, "checksum"},
      {tail, {}, "checksum"},
      {"", {}, "not a Quenk recording"},
      {Forged(bytes, [](Recording& r) { r.header.gameVersion = "0.0.9"; }),
       {},
       "recorded by version 0.0.9"},
      {Forged(bytes, [](Recording& r) { r.header.carried[7] += 1; }), {}, "screen differs"},
      {Forged(bytes, [](Recording& r) { r.header.randomDraws += 1; }), {}, "differs"},
      {Forged(bytes, [](Recording& r) { r.header.day = "2026-02-30"; }), {}, "names no day"},
      {Forged(bytes, [](Recording& r) { r.header.finalFingerprint ^= 1; }),
       {},
       "final screen differs"},
      {Forged(bytes, [](Recording& r) { r.answers += r.answers.substr(0, 1); }),
       {},
       "before the recording's end"},
      {Forged(bytes, [](Recording& r) { r.header.carried.pop_back(); }), {}, "starting state"},
      {Forged(bytes, [](Recording& r) { r.header.clockStart = kMaxClockSeconds; }),
       {},
       "header cannot be read"},
      {Forged(bytes, [](Recording& r) { r.answers = ClockJump(r.answers); }),
       {},
       "clock runs out of range"},
      {bytes, {100, 10.0}, "more than the 100 allowed"},
      {bytes, {VerifyLimits{}.maxTicks, 1e-9}, "longer than the time allowed"},
  };
  for (const Case& c : cases) {
    const VerifiedRun run = VerifyRun(c.bytes, c.limits);
    EXPECT_FALSE(run.whole) << c.reason;
    EXPECT_NE(run.reason.find(c.reason), std::string::npos) << c.reason << ": " << run.reason;
    EXPECT_EQ(run.reason.find('\n'), std::string::npos) << run.reason;
  }
}

// A key the player never typed, slipped into the answers: the replay must not
// accept it, wherever it lands.
TEST_F(GameRecordingTest, AnAnswerChangedInTheMiddleIsCaught) {
  const std::string& bytes = games_[0].recording;
  const std::string forged = Forged(bytes, [](Recording& r) {
    std::string answers;
    AnswerReader reader(r.answers);
    Answer answer{};
    int keys = 0;
    std::string lastKey;
    while (reader.Next(answer)) {
      if (answer.kind == Answer::Kind::NoKey && ++keys == 200) {
        answer = Answer{Answer::Kind::NewKey, 0, std::string(kKeyEscape)};
      }
      // Written as the writer would: a key taken again is the same key.
      if (answer.kind == Answer::Kind::NewKey && answer.key == lastKey) {
        answer = Answer{Answer::Kind::SameKey, 0, {}};
      }
      if (answer.kind == Answer::Kind::NewKey) lastKey = answer.key;
      AppendAnswer(answers, answer);
    }
    r.answers = answers;
  });
  const VerifiedRun run = VerifyRun(forged, VerifyLimits{});
  EXPECT_FALSE(run.whole);
  EXPECT_NE(run.reason.find("at tick"), std::string::npos) << run.reason;
}

// The queue drained 900,000 times in one tick: cheap to send (it packs to a
// few bytes), dear to replay, and more than any game reads between pauses.
TEST_F(GameRecordingTest, AnswersNoGameCouldReadBetweenTwoPausesAreRefused) {
  const std::string forged = Forged(games_[0].recording, [](Recording& r) {
    std::string answers;
    AnswerReader reader(r.answers);
    Answer answer{};
    int pauses = 0;
    bool keyTaken = false;  // the tick's key: the next key read drains the queue
    while (reader.Next(answer)) {
      if (answer.kind == Answer::Kind::Pause) ++pauses, keyTaken = false;
      const bool drain = answer.kind == Answer::Kind::NoKey && keyTaken;
      if (answer.kind <= Answer::Kind::NewKey) keyTaken = true;
      if (drain && pauses == 100) {
        AppendAnswer(answers, Answer{Answer::Kind::NewKey, 0, "a"});
        for (int i = 0; i < 900'000; ++i)
          AppendAnswer(answers, Answer{Answer::Kind::SameKey, 0, {}});
      }
      AppendAnswer(answers, answer);
    }
    r.answers = answers;
  });
  EXPECT_LT(forged.size(), games_[0].recording.size() + 200);
  const VerifiedRun run = VerifyRun(forged, VerifyLimits{});
  EXPECT_FALSE(run.whole);
  EXPECT_NE(run.reason.find("at tick 100 the game reads more than"), std::string::npos)
      << run.reason;
}

// Where nothing can unwind the game (the web page's build), a playback that
// stops hands its account to the handler instead: the same account a
// replay returns where it can unwind, and the playback is over.
TEST_F(GameRecordingTest, AStopHandledWithoutUnwindingGivesTheSameAccount) {
  struct LeftTheGame {};
  static ReplayedGame handed;
  const std::string& bytes = games_[0].recording;
  const std::string cut =
      Forged(bytes, [](Recording& r) { r.answers.resize(r.answers.size() / 2); });
  for (const std::string& recording : {cut, bytes}) {
    const VerifiedRun unwound = VerifyRun(recording, VerifyLimits{});
    handed = {};
    SetReplayStoppedHandler([](const ReplayedGame& replayed) {
      handed = replayed;
      throw LeftTheGame{};  // stands in for the page's program, asleep for good
    });
    bool handled = false;
    try {
      handed = VerifyRun(recording, VerifyLimits{});
    } catch (const LeftTheGame&) {
      handled = true;
    }
    SetReplayStoppedHandler(nullptr);
    EXPECT_EQ(unwound.whole, recording == bytes);
    EXPECT_EQ(handled, !unwound.whole);
    EXPECT_FALSE(PlaybackNow());
    EXPECT_EQ(handed.whole, unwound.whole);
    EXPECT_EQ(handed.reason, unwound.reason);
    EXPECT_EQ(handed.score, unwound.score);
    EXPECT_EQ(handed.stage, unwound.stage);
    EXPECT_EQ(handed.ticks, unwound.ticks);
  }
}

}  // namespace
