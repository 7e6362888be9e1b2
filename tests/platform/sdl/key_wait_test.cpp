// A game waiting for a key on the SDL backend sleeps until one comes: its
// pauses are never shorter than asked, the key ends the sleep and comes out
// of the queue, and a termination signal still ends the program at once.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"
#include "tests/platform/sdl/backend_child.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPollMs = 10;
constexpr auto kKeyAfter = std::chrono::milliseconds(400);
// Polling every 10 ms would take some 40 turns before the key.
constexpr int kMostTurnsWhenAsleep = 4;
// The program reported "R" just before its wait: it sleeps by then.
constexpr auto kAsleepBy = std::chrono::milliseconds(200);

void TypeLater(const char* text) {
  std::thread([text] {
    std::this_thread::sleep_for(kKeyAfter);
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, text, sizeof event.text.text - 1);
    SDL_PushEvent(&event);
  }).detach();
}

// The title's loop: a key taken at each turn, then a 10 ms pause.
int WaitingProgram() {
  OpenCellScreen();
  PutText("press a key");
  const auto start = Clock::now();
  TypeLater("y");
  auto shortest = Clock::duration::max();
  int turns = 0;
  std::string key;
  do {
    ++turns;
    key = TakeKey();
    const auto before = Clock::now();
    PauseMs(kPollMs);
    shortest = std::min(shortest, Clock::now() - before);
  } while (key.empty());
  const auto ms = [](Clock::duration d) {
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
  };
  Report(key + " " + std::to_string(turns) + " " + ms(shortest) + " " + ms(Clock::now() - start));
  return 0;
}

int WaitingForEverProgram() {
  OpenCellScreen();
  Report("R");
  for (;;) {
    TakeKey();
    PauseMs(kPollMs);
  }
}

TEST(KeyWaitTest, AWaitingGameSleepsUntilAKeyAndNoPauseIsShorterThanAsked) {
  const Ending ending = RunOnSdlBackendInChild(WaitingProgram, 0);
  ASSERT_EQ(ending.status, 0) << ending.reported;
  std::string key;
  int turns = 0;
  int shortestMs = 0;
  int totalMs = 0;
  char text[8] = {};
  ASSERT_EQ(
      std::sscanf(ending.reported.c_str(), "%7s %d %d %d", text, &turns, &shortestMs, &totalMs), 4)
      << ending.reported;
  key = text;
  SCOPED_TRACE(ending.reported);
  EXPECT_EQ(key, "y");
  EXPECT_GE(shortestMs, kPollMs);
  EXPECT_GE(totalMs, kKeyAfter.count());
  EXPECT_LE(turns, kMostTurnsWhenAsleep) << "the game polled for the key";
}

TEST(KeyWaitTest, ASignalEndsAGameAsleepUntilAKey) {
  const Ending ending = RunOnSdlBackendInChild(WaitingForEverProgram, SIGTERM, nullptr, kAsleepBy);
  EXPECT_EQ(ending.status, 128 + SIGTERM);
  EXPECT_EQ(ending.reported, "R");
}

}  // namespace
