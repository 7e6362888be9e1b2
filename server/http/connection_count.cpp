/*
 * Counts open connections under one mutex; a Take that returned "" needs exactly one Release with
 * the same address.
 */
#include "server/http/connection_count.h"

std::string ConnectionCount::Take(const std::string& address) {
  std::lock_guard lock(mutex_);
  if (total_ >= maxTotal_) return "too many connections";
  size_t& mine = perAddress_[address];
  if (maxPerAddress_ && mine >= maxPerAddress_) {
    if (mine == 0) perAddress_.erase(address);
    return "too many connections from this address";
  }
  ++mine;
  ++total_;
  return "";
}

void ConnectionCount::Release(const std::string& address) {
  std::lock_guard lock(mutex_);
  --total_;
  const auto it = perAddress_.find(address);
  // An address leaves the map with its last connection, so the map does not keep growing.
  if (it != perAddress_.end() && --it->second == 0) perAddress_.erase(it);
}
