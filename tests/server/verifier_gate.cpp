/*
 * Holds replays on one condition variable, under one mutex, until a permit from Release or a
 * lasting Open lets them through; AwaitStarted waits on the same variable for the list of begun
 * replays to grow.
 */
#include "tests/server/verifier_gate.h"

#include "tests/server/fake_verifier.h"

RunVerifier VerifierGate::Lane() {
  return [this](std::string_view recording) {
    std::unique_lock lock(mutex_);
    // Noted before the wait, so a test can see a replay that has begun but is still held.
    started_.emplace_back(recording);
    changed_.notify_all();
    changed_.wait(lock, [&] { return open_ || released_ > 0; });
    // Each permit serves one replay, and one given early is kept for the next to arrive. After
    // Open none are used up.
    if (!open_) --released_;
    return FakeVerify(recording);
  };
}

void VerifierGate::AwaitStarted(size_t count) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return started_.size() >= count; });
}

void VerifierGate::Release(size_t count) {
  std::lock_guard lock(mutex_);
  released_ += count;
  changed_.notify_all();
}

void VerifierGate::Open() {
  std::lock_guard lock(mutex_);
  open_ = true;
  changed_.notify_all();
}

std::vector<std::string> VerifierGate::Started() {
  std::lock_guard lock(mutex_);
  return started_;
}
