// Replays in worker processes: verdicts over the pipe, and a worker that
// crashes or hangs costs one replay, after which a new one serves.
#include "server/verifier_worker.h"

#include <gtest/gtest.h>

#include "tests/server/fake_verifier.h"

namespace {

// The command line that starts the test server's program as a worker, with a replay limit of one
// second.
std::vector<std::string> FakeWorker() {
  return {QUENK_TEST_SERVER, kVerifierWorkerFlag, "--max-replay-seconds", "1"};
}

// The same recordings go through FakeVerify in this process and through the worker, so a field
// lost or changed on the pipe shows as a difference. One worker object takes all three in turn,
// the unreadable one in the middle.
TEST(VerifierWorkerTest, AWorkerAnswersWhatItsReplayProved) {
  VerifierWorker worker(FakeWorker(), 30);
  for (const std::string& recording :
       {FakeRecording(120, "2026-12-13", 7) + " played=1797163200", std::string("not a recording"),
        FakeRecording(5) + " played=1797100000"}) {
    const RunVerdict expected = FakeVerify(recording), got = worker.Verify(recording);
    EXPECT_EQ(got.whole, expected.whole);
    EXPECT_EQ(got.reason, expected.reason);
    EXPECT_EQ(got.score, expected.score);
    EXPECT_EQ(got.stage, expected.stage);
    EXPECT_EQ(got.ticks, expected.ticks);
    EXPECT_EQ(got.day, expected.day);
    EXPECT_EQ(got.gameVersion, expected.gameVersion);
    EXPECT_EQ(got.playedAt, expected.playedAt);
  }
}

TEST(VerifierWorkerTest, ACrashedOrHungWorkerCostsOneReplay) {
  const struct {
    const char* name;
    const char* script;
    const char* reason;
  } cases[] = {
      {"crash", "kill -SEGV $$", "the verifier stopped: Segmentation fault"},
      {"hang", "sleep 600", "the replay took longer than this server allows"},
      {"garbage", "printf '\\005\\0\\0\\0\\0\\0\\0\\0hello'; sleep 600", "the verifier stopped"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The first worker misbehaves; the one started after it is a real one.
    const std::string marker = testing::TempDir() + "/worker-started-" + c.name;
    // A marker left by an earlier run would make the first worker the real one, and nothing would
    // fail.
    std::remove(marker.c_str());
    // The first start finds no marker, creates it and misbehaves; the second finds it and becomes
    // the real worker. exec replaces the shell, so the worker keeps the shell's process id and
    // pipes.
    const std::string script = "if [ -e " + marker + " ]; then exec " + QUENK_TEST_SERVER + " " +
                               kVerifierWorkerFlag + " --max-replay-seconds 1; fi; touch " +
                               marker + "; " + c.script;
    // The limit of 1 makes the hanging case end soon, long before its sleep of 600 seconds.
    VerifierWorker worker({"/bin/sh", "-c", script}, 1);
    const RunVerdict failed = worker.Verify(FakeRecording(1));
    EXPECT_FALSE(failed.whole);
    EXPECT_EQ(failed.reason, c.reason);
    EXPECT_TRUE(worker.Verify(FakeRecording(2)).whole);
    std::remove(marker.c_str());
  }
}

}  // namespace
