// The SDL backend run in a forked child with no display, for tests of how a
// program on it ends: the program reports through Report(), and a signal
// may be sent once it has reported "R" (it is running).
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/sdl/sdl_backend.h"

inline int reportPipe = -1;

// Called in the child: the text goes to the test.
inline void Report(const std::string& text) {
  if (write(reportPipe, text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(90);
}

struct Ending {
  int status = -1;       // the exit status, -1 when it did not exit
  std::string reported;  // everything the program and its callback reported
};

// Runs `program` on the backend in a child; `signal` (0: none) is sent
// `delay` after the program's "R". Returns once the child has ended.
inline Ending RunOnSdlBackendInChild(int (*program)(), int signal,
                                     void (*beforeSignalExit)() = nullptr,
                                     std::chrono::milliseconds delay = {}) {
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
  while (read(fds[0], &c, 1) == 1) {
    ending.reported += c;
    if (signal != 0 && ending.reported == "R") {
      std::this_thread::sleep_for(delay);
      kill(child, signal);
    }
  }
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status)) ending.status = WEXITSTATUS(status);
  return ending;
}
