// The queue in front of the verifiers: bounded, fair between networks.
#include "server/verifier_pool.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "tests/server/fake_verifier.h"
#include "tests/server/verifier_gate.h"

namespace {

using Result = std::optional<VerifierPool::Replayed>;

class VerifierPoolTest : public testing::Test {
 protected:
  // Verify blocks until its replay is done, so each call gets its own thread. The strings are
  // copied into the task but the pool is held by reference, so it must outlive the future.
  std::future<Result> Send(VerifierPool& pool, std::string recording, std::string block) {
    return std::async(std::launch::async,
                      [&pool, recording, block] { return pool.Verify(recording, block); });
  }
  // Sends and waits until the replay is queued (or refused).
  std::future<Result> Queue(VerifierPool& pool, const std::string& recording,
                            const std::string& block) {
    // The count must rise and stay risen for this to be seen, so call it only when no lane can
    // take the replay at once. A refused replay never raises the count; its finished future ends
    // the loop instead.
    const size_t before = pool.Waiting();
    auto result = Send(pool, recording, block);
    while (pool.Waiting() == before &&
           result.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
      std::this_thread::yield();
    return result;
  }

  VerifierGate gate_;
};

// One lane is held by replay 1 of "attack" while 2 and 3 of the same network queue, and then 7
// from "home" arrives. Once the gate opens, the order must be 1, 7, 2, 3: the last to arrive goes
// ahead of the network that has already had a turn.
TEST_F(VerifierPoolTest, AnotherNetworksReplayGoesBeforeTheBusyNetworksQueue) {
  VerifierPool pool({gate_.Lane()}, {.waiting = 8, .perBlock = 4});
  auto first = Send(pool, FakeRecording(1, "", 1), "attack");
  gate_.AwaitStarted(1);
  auto second = Queue(pool, FakeRecording(1, "", 2), "attack");
  auto third = Queue(pool, FakeRecording(1, "", 3), "attack");
  auto honest = Queue(pool, FakeRecording(7), "home");
  gate_.Open();
  for (auto* f : {&first, &second, &third, &honest}) {
    const Result r = f->get();
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->verdict.whole);
  }
  EXPECT_EQ(gate_.Started(),
            (std::vector<std::string>{FakeRecording(1, "", 1), FakeRecording(7),
                                      FakeRecording(1, "", 2), FakeRecording(1, "", 3)}));
}

// The limits count differently. The running replay counts towards x's share, so with one more
// queued x is at 2 of 2. It does not count as waiting, so y's replay still fits as the second of
// 2, and only z finds the queue full.
TEST_F(VerifierPoolTest, AFullQueueOrANetworksFullShareIsRefusedAtOnce) {
  VerifierPool pool({gate_.Lane()}, {.waiting = 2, .perBlock = 2});
  auto running = Send(pool, FakeRecording(1), "x");
  gate_.AwaitStarted(1);
  auto queued = Queue(pool, FakeRecording(2), "x");
  // Called on the test's own thread, as a refusal returns at once; an accepted replay would block
  // here on the closed gate.
  EXPECT_FALSE(pool.Verify(FakeRecording(3), "x"));  // x holds its share
  auto other = Queue(pool, FakeRecording(4), "y");
  EXPECT_FALSE(pool.Verify(FakeRecording(5), "z"));  // the queue is full
  gate_.Open();
  for (auto* f : {&running, &queued, &other}) EXPECT_TRUE(f->get());
  EXPECT_TRUE(pool.Verify(FakeRecording(6), "z"));  // room again
}

TEST_F(VerifierPoolTest, LanesReplayAtOnce) {
  VerifierPool pool({gate_.Lane(), gate_.Lane()}, {.waiting = 8, .perBlock = 8});
  auto a = Send(pool, FakeRecording(1), "x");
  auto b = Send(pool, FakeRecording(2), "x");
  // Two replays can have begun with the gate still closed only if each has a lane of its own.
  gate_.AwaitStarted(2);
  gate_.Open();
  EXPECT_TRUE(a.get()->verdict.whole);
  EXPECT_TRUE(b.get()->verdict.whole);
}

TEST_F(VerifierPoolTest, ANetworkLeavesALaneToOthers) {
  VerifierPool pool({gate_.Lane(), gate_.Lane()},
                    {.waiting = 8, .perBlock = 8, .runningPerBlock = 1});
  auto a = Send(pool, FakeRecording(1), "x");
  gate_.AwaitStarted(1);
  auto b = Queue(pool, FakeRecording(2), "x");  // waits, though a lane is free
  // Sent, not queued: it goes straight to the free lane, so the waiting count that Queue watches
  // would not stay raised.
  auto c = Send(pool, FakeRecording(3), "y");
  gate_.AwaitStarted(2);
  // Replay 2 came before 3 but is absent, held back by runningPerBlock = 1 although a lane was
  // free.
  EXPECT_EQ(gate_.Started(), (std::vector<std::string>{FakeRecording(1), FakeRecording(3)}));
  gate_.Open();
  for (auto* f : {&a, &b, &c}) EXPECT_TRUE(f->get()->verdict.whole);
}

// The pool must turn the exception into a verdict that is not whole and carries its text, which
// differs from the empty result of a refusal. The second call then needs the same, only lane to be
// still serving.
TEST_F(VerifierPoolTest, AFailingVerifierCostsOneReplayNotItsLane) {
  // Needs no lock: there is one lane, and the second Verify starts after the first has returned.
  int calls = 0;
  VerifierPool pool({[&](std::string_view) -> RunVerdict {
                      if (++calls == 1) throw std::runtime_error("the worker died");
                      return FakeVerify(FakeRecording(5));
                    }},
                    {});
  const Result failed = pool.Verify(FakeRecording(3), "x");
  ASSERT_TRUE(failed);
  EXPECT_FALSE(failed->verdict.whole);
  EXPECT_NE(failed->verdict.reason.find("the worker died"), std::string::npos);
  const Result next = pool.Verify(FakeRecording(4), "x");
  ASSERT_TRUE(next);
  EXPECT_TRUE(next->verdict.whole);
}

}  // namespace
