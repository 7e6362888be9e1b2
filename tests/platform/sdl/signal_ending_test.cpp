// A termination signal ends the program with 128 + its number, after the
// game's thread has been stopped at a pause and the ending callback has
// read what that thread left behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/platform.h"
#include "platform/saves/hiscore_file.h"
#include "platform/saves/hiscore_sync.h"
#include "platform/sdl/sdl_backend.h"
#include "tests/platform/sdl/backend_child.h"
#include "tests/support/temp_directory.h"

namespace {

// Written by the program's thread, read by the ending callback: a race
// unless the thread has really stopped first.
int ticksDone = 0;

int TickingProgram() {
  Report("R");
  for (;;) {
    ++ticksDone;
    PauseMs(10);
  }
}

void ReportTicks() {
  Report(ticksDone > 0 ? "S" : "0");
}

// A disk that takes longer to sync than a signal's ending waits for a
// program at its pauses.
constexpr auto kSlowSync = std::chrono::milliseconds(3500);

int SlowSync(int fd) {
  std::this_thread::sleep_for(kSlowSync);
  return fsync(fd);
}

// A game that has just ended with a new best score and saves it on a slow
// disk, then goes back to pausing.
int SavingProgram() {
  UseHiScoreSync(SlowSync);
  Report("R");
  SaveHiScore(5000);
  Report("F");
  for (;;) PauseMs(10);
}

void ReportStop() {
  Report("S");
}

// The backend in a child, sent `signal` once the program is running.
Ending EndBySignal(int signal, void (*beforeSignalExit)(), int (*program)() = TickingProgram) {
  return RunOnSdlBackendInChild(program, signal, beforeSignalExit);
}

TEST(SignalEndingTest, StopsTheProgramRunsTheCallbackAndEndsWith128PlusTheSignal) {
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    const Ending ending = EndBySignal(signal, ReportTicks);
    EXPECT_EQ(ending.status, 128 + signal);
    EXPECT_EQ(ending.reported, "RS") << "the callback ran not once, or saw no ticks";
  }
}

TEST(SignalEndingTest, EndsAlsoWithoutACallback) {
  const Ending ending = EndBySignal(SIGTERM, nullptr);
  EXPECT_EQ(ending.status, 128 + SIGTERM);
  EXPECT_EQ(ending.reported, "R");
}

// SIGTERM (a logout) while a save waits on a slow disk: the save is finished
// before the program ends, and nothing of it is left beside the file.
TEST(SignalEndingTest, SaveUnderWayIsFinishedFirst) {
  TempDirectory directory;
  SaveHiScore(750);
  const Ending ending = EndBySignal(SIGTERM, ReportStop, SavingProgram);
  EXPECT_EQ(ending.status, 128 + SIGTERM);
  EXPECT_EQ(ending.reported, "RFS") << "the program ended before its save, or never stopped";
  EXPECT_EQ(ReadWholeFile(kHiScoreFileName), HiScoreFileBytes(5000));
  EXPECT_EQ(EntriesHere(), std::vector<std::string>{kHiScoreFileName});
}

}  // namespace
