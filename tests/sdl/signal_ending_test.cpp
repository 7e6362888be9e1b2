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

#include "game/hiscore_file.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"
#include "tests/support/temp_directory.h"

namespace {

int reportPipe = -1;
// Written by the program's thread, read by the ending callback: a race
// unless the thread has really stopped first.
int ticksDone = 0;

void Report(const std::string& text) {
  if (write(reportPipe, text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(90);
}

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

struct Ending {
  int status = -1;
  std::string reported;
};

// Runs the backend in a child with no display, sends `signal` once the
// program is running, and collects its exit status and what it reported.
Ending EndBySignal(int signal, void (*beforeSignalExit)(), int (*program)() = TickingProgram) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    reportPipe = fds[1];
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    _exit(RunWithSdlBackend(program, beforeSignalExit));
  }
  close(fds[1]);
  Ending ending;
  char c = 0;
  if (read(fds[0], &c, 1) == 1 && c == 'R') kill(child, signal);
  while (read(fds[0], &c, 1) == 1) ending.reported += c;
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status)) ending.status = WEXITSTATUS(status);
  return ending;
}

TEST(SignalEndingTest, StopsTheProgramRunsTheCallbackAndEndsWith128PlusTheSignal) {
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    const Ending ending = EndBySignal(signal, ReportTicks);
    EXPECT_EQ(ending.status, 128 + signal);
    EXPECT_EQ(ending.reported, "S") << "the callback ran not once, or saw no ticks";
  }
}

TEST(SignalEndingTest, EndsAlsoWithoutACallback) {
  const Ending ending = EndBySignal(SIGTERM, nullptr);
  EXPECT_EQ(ending.status, 128 + SIGTERM);
  EXPECT_EQ(ending.reported, "");
}

// SIGTERM (a logout) while a save waits on a slow disk: the save is finished
// before the program ends, and nothing of it is left beside the file.
TEST(SignalEndingTest, SaveUnderWayIsFinishedFirst) {
  TempDirectory directory;
  SaveHiScore(750);
  const Ending ending = EndBySignal(SIGTERM, ReportStop, SavingProgram);
  EXPECT_EQ(ending.status, 128 + SIGTERM);
  EXPECT_EQ(ending.reported, "FS") << "the program ended before its save, or never stopped";
  EXPECT_EQ(ReadWholeFile(kHiScoreFileName), HiScoreFileBytes(5000));
  EXPECT_EQ(EntriesHere(), std::vector<std::string>{kHiScoreFileName});
}

}  // namespace
