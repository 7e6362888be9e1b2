// SDL2 guards its hints with no lock, and its own threads read them: the
// audio thread looks up its priority's hints as it starts, at any moment
// after the beeper opens. So the backend sets every hint before SDL starts a
// thread and none after. Here a thread of the program's reads the hints, as
// SDL's audio thread does, all through the window's opening and the first
// frames; the thread sanitizer's build reports any hint set meanwhile.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <thread>

#include "platform/platform.h"
#include "tests/platform/sdl/backend_child.h"

namespace {

constexpr int kFramesShown = 3;

int OpenWhileHintsAreRead() {
  std::atomic<bool> opened{false};
  std::thread reader([&opened] {
    // A name SDL does not hold: the look-up walks every hint set.
    while (!opened.load(std::memory_order_relaxed)) SDL_GetHint("QUENK_TEST_NO_SUCH_HINT");
  });
  OpenCellScreen();
  for (int frame = 0; frame < kFramesShown; ++frame) PauseMs(10);
  opened.store(true, std::memory_order_relaxed);
  reader.join();
  Report("D");
  return 0;
}

TEST(SdlHintsTest, NoneIsSetWhileSdlsThreadsMayReadThem) {
  const Ending ending = RunOnSdlBackendInChild(OpenWhileHintsAreRead, 0);
  EXPECT_EQ(ending.reported, "D");
  EXPECT_EQ(ending.status, 0);
}

}  // namespace
