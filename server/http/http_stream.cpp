/*
 * Passes pieces from pushing threads to one connection through a queue under a mutex; Push, Close
 * and Attach each end by waking the connection.
 */
#include "server/http/http_stream.h"

bool HttpStream::Push(HttpPiece piece) {
  std::unique_lock lock(mutex_);
  if (closed_) return false;
  if (queued_.size() >= maxQueued_) {
    closed_ = true;
    queued_.clear();
  } else {
    queued_.push_back(std::move(piece));
  }
  Wake(lock);
  return !closed_;
}

void HttpStream::Close() {
  std::unique_lock lock(mutex_);
  closed_ = true;
  Wake(lock);
}

bool HttpStream::Closed() {
  std::lock_guard lock(mutex_);
  return closed_;
}

void HttpStream::Attach(std::function<void()> wake) {
  std::unique_lock lock(mutex_);
  wake_ = std::move(wake);
  // Pieces may have been queued before there was anyone to wake.
  Wake(lock);
}

bool HttpStream::Take(std::vector<HttpPiece>& pieces) {
  std::lock_guard lock(mutex_);
  pieces.assign(queued_.begin(), queued_.end());
  queued_.clear();
  return !pieces.empty() || !closed_;
}

void HttpStream::Wake(std::unique_lock<std::mutex>& lock) {
  // Copied, then called unlocked, so the callback may call Take without deadlock.
  const std::function<void()> wake = wake_;
  lock.unlock();
  if (wake) wake();
}
