/*
 * Serves a kept answer only while its change count matches and it is young enough, and otherwise
 * makes a new one.
 */
#include "server/board_cache.h"

std::optional<std::string> BoardCache::Find(const std::string& key, uint64_t changes,
                                            Clock::time_point now) {
  std::lock_guard lock(mutex_);
  const auto found = entries_.find(key);
  if (found == entries_.end() || found->second.changes != changes ||
      now - found->second.made >= kLongest)
    return std::nullopt;
  return found->second.body;
}

std::string BoardCache::Get(const std::string& key, uint64_t changes,
                            const std::function<std::string()>& make, Clock::time_point now) {
  if (auto kept = Find(key, changes, now)) return std::move(*kept);
  // Made without the lock, so a slow `make` holds up no other reader; two threads may both make
  // the same answer.
  std::string body = make();
  std::lock_guard lock(mutex_);
  if (entries_.size() >= kMostEntries) entries_.clear();
  entries_[key] = {body, changes, now};
  return body;
}
