// Open connections, in total and per client address, against their limits.
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

class ConnectionCount {
 public:
  ConnectionCount(size_t maxTotal, size_t maxPerAddress)
      : maxTotal_(maxTotal), maxPerAddress_(maxPerAddress) {}

  // Counts a new connection; "" when taken, else why it is refused.
  std::string Take(const std::string& address);
  void Release(const std::string& address);

 private:
  size_t maxTotal_, maxPerAddress_;
  std::mutex mutex_;
  size_t total_ = 0;
  std::unordered_map<std::string, size_t> perAddress_;
};
