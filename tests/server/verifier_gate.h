// A stand-in verifier that holds each replay until the test lets it go, and
// notes the order replays began in: for the tests of the queue in front of
// the verifiers.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "server/verified_run.h"

class VerifierGate {
 public:
  // A verifier for one lane; it answers as FakeVerify once let through.
  RunVerifier Lane();
  // Waits until `count` replays have begun.
  void AwaitStarted(size_t count);
  // Lets `count` more replays finish (all, from now on, with Open()).
  void Release(size_t count);
  void Open();
  std::vector<std::string> Started();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> started_;
  size_t released_ = 0;
  bool open_ = false;
};
