// Clients that submit runs to servers under load and remember every run a
// server acknowledged, for the tests that kill servers and restart the
// database: afterwards each acknowledged run must be there and ranked.
#pragma once

// How long a check waits for a server's answer: one restarted a moment ago,
// under a sanitizer, reconnecting to its database, may take seconds.
inline constexpr int kCheckAnswerSeconds = 30;

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LoadClients {
 public:
  // `ports`: the servers, tried in turn. Each client sends its own runs;
  // one that got no answer is sent again (the same recording, so at most once).
  LoadClients(std::vector<int> ports, int clients);
  ~LoadClients();
  void Stop();

  // The acknowledged runs: id -> score.
  std::map<std::string, int64_t> Acknowledged();
  int Refused() const { return refused_; }

 private:
  void Run(int client);

  std::vector<int> ports_;
  std::atomic<bool> stop_{false};
  std::atomic<int> refused_{0};
  std::mutex mutex_;
  std::map<std::string, int64_t> acknowledged_;
  std::vector<std::thread> threads_;
};

// Checks, through the server on `port`, that every run in `acknowledged` is
// stored with its score, and that the all-time table ranks them in order.
// Returns the faults found, one a line ("" when none).
std::string CheckAcknowledged(int port, const std::map<std::string, int64_t>& acknowledged);
