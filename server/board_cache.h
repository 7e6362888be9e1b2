// The tables' answers, kept between reads: a table changes only when a run is
// kept, and it is read far more often than that. An answer is served again
// while no run was kept here since and it is younger than a second (another
// server on the same database may have kept one).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

class BoardCache {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kLongest{1000};
  // The most answers kept: a key is a day and a page, and days are many.
  static constexpr size_t kMostEntries = 256;

  // The answer for `key`: kept, or made by `make` and kept when `changes`
  // (the count of runs kept so far) has not moved meanwhile.
  std::string Get(const std::string& key, uint64_t changes,
                  const std::function<std::string()>& make, Clock::time_point now = Clock::now());
  // The kept answer for `key`, if it may be served; never makes one.
  std::optional<std::string> Find(const std::string& key, uint64_t changes,
                                  Clock::time_point now = Clock::now());

 private:
  struct Entry {
    std::string body;
    uint64_t changes = 0;
    Clock::time_point made;
  };
  std::mutex mutex_;
  std::map<std::string, Entry> entries_;
};
