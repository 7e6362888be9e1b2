// Wakes once a tick and does nothing else, then prints what its waking cost:
// on a virtual machine waking alone is a good part of what a program that
// sleeps between ticks spends, and it moves with the host's load, so the
// window measure runs this beside the game's play as the floor under it.
//   wake_floor [SECONDS]    (default 10)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kTick = std::chrono::milliseconds(90);  // the game's pause a tick
constexpr double kDefaultSeconds = 10;

// The nanoseconds this thread has run, as the window measure reads them.
long long RunNanoseconds() {
  std::ifstream stat("/proc/thread-self/schedstat");
  long long nanoseconds = 0;
  stat >> nanoseconds;
  return nanoseconds;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : kDefaultSeconds;
  const auto length = std::chrono::duration<double>(seconds);
  const long long before = RunNanoseconds();
  const auto start = Clock::now();
  for (auto next = start + kTick; Clock::now() - start < length; next += kTick) {
    std::this_thread::sleep_until(next);
  }
  const long long ran = RunNanoseconds() - before;
  const auto wall = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
  std::printf("play_floor_cpu_percent %.3f\n", 100.0 * static_cast<double>(ran) / wall);
}
