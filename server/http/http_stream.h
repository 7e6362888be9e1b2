// An answer that goes on (server-sent events): a handler hands one out with
// its response's head, and the connection writes every piece pushed to it
// until it is closed or its reader leaves. Pieces are shared, immutable
// buffers, so one piece written to thousands of readers is one allocation;
// each stream holds only pointers, at most `maxQueued` of them: a push onto
// a full queue closes the stream (its reader is too slow to keep), never
// waits for it.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using HttpPiece = std::shared_ptr<const std::string>;

class HttpStream {
 public:
  explicit HttpStream(size_t maxQueued) : maxQueued_(maxQueued) {}

  // False when the stream is closed, or was full and is closed now.
  bool Push(HttpPiece piece);
  void Close();
  bool Closed();

  // The connection's side: `wake` is called (from any thread) when pieces
  // arrive or the stream closes. Take moves the queued pieces out; false
  // when none are left and the stream is closed.
  void Attach(std::function<void()> wake);
  bool Take(std::vector<HttpPiece>& pieces);

 private:
  void Wake(std::unique_lock<std::mutex>& lock);

  const size_t maxQueued_;
  std::mutex mutex_;
  std::deque<HttpPiece> queued_;
  bool closed_ = false;
  std::function<void()> wake_;
};
