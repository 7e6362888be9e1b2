/*
 * Speaks HTTP/1.1 over a bare loopback socket, so a test decides exactly which bytes go out and
 * when. Received bytes gather in pending_, and TakeAnswer cuts one whole answer off its front;
 * Read alternates between the two until an answer is complete or the time is up. Waits are
 * measured against a deadline fixed at the start, so a slow trickle of bytes cannot extend them.
 */
#include "tests/server/raw_connection.h"

#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative timeout as no limit.
int Remaining(Clock::time_point end) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
  return left.count() > 0 ? int(left.count()) : 0;
}
}  // namespace

std::string RawAnswer::Header(std::string_view name) const {
  // Starting at the first line break skips the status line.
  for (size_t at = head.find("\r\n"); at != std::string::npos; at = head.find("\r\n", at + 2)) {
    const std::string_view line = std::string_view(head).substr(at + 2);
    // The colon must follow directly, so "Content" does not match "Content-Length". Case is
    // ignored, as HTTP asks.
    if (line.size() > name.size() && line[name.size()] == ':' &&
        strncasecmp(line.data(), name.data(), name.size()) == 0) {
      const size_t start = head.find_first_not_of(' ', at + 2 + name.size() + 1);
      // The last header has no line break after it; find then gives npos and substr runs to the
      // end.
      return head.substr(start, head.find("\r\n", start) - start);
    }
  }
  return "";
}

RawConnection::RawConnection(int port) {
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(uint16_t(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd_);
    fd_ = -1;
  }
}

RawConnection::~RawConnection() {
  if (fd_ >= 0) close(fd_);
}

bool RawConnection::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    // Without MSG_NOSIGNAL a connection closed by the server would kill the test with SIGPIPE. A
    // send may take only part, hence the loop.
    const ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(size_t(n));
  }
  return true;
}

bool RawConnection::ReadSome(std::chrono::milliseconds wait) {
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, int(wait.count())) != 1) return false;
  char buffer[65536];
  const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
  if (n <= 0) return false;
  pending_.append(buffer, size_t(n));
  return true;
}

std::optional<RawAnswer> RawConnection::TakeAnswer(bool head) {
  const size_t end = pending_.find("\r\n\r\n");
  if (end == std::string::npos || !pending_.starts_with("HTTP/1.1 ")) return std::nullopt;
  RawAnswer answer;
  answer.head = pending_.substr(0, end);
  answer.status = std::atoi(answer.head.c_str() + 9);
  const std::string length = answer.Header("Content-Length");
  // The answer to a HEAD request may state a length but carries no body.
  const size_t size = head || length.empty() ? 0 : std::stoul(length);
  if (pending_.size() < end + 4 + size) return std::nullopt;
  answer.body = pending_.substr(end + 4, size);
  // Bytes after this answer stay for the next call, as when several requests were sent at once.
  pending_.erase(0, end + 4 + size);
  return answer;
}

std::optional<RawAnswer> RawConnection::Read(std::chrono::milliseconds wait, bool head) {
  const auto end = Clock::now() + wait;
  for (;;) {
    if (auto answer = TakeAnswer(head)) return answer;
    if (!ReadSome(std::chrono::milliseconds(Remaining(end)))) return TakeAnswer(head);
  }
}

std::optional<RawAnswer> RawConnection::FloodUntilAnswered(std::string_view line, size_t most,
                                                           std::chrono::milliseconds wait) {
  const auto end = Clock::now() + wait;
  for (size_t sent = 0; Remaining(end) > 0;) {
    // Once `most` bytes are out, it waits only for the answer.
    pollfd p{fd_, short(POLLIN | (sent < most ? POLLOUT : 0)), 0};
    if (poll(&p, 1, Remaining(end)) != 1) break;
    if (p.revents & (POLLIN | POLLHUP | POLLERR)) return Read(wait);
    // With a line of 10 bytes and 13 sent, the next send starts at byte 3.
    const size_t offset = sent % line.size();  // whole lines, however the sends split them
    const ssize_t n =
        send(fd_, line.data() + offset, line.size() - offset, MSG_NOSIGNAL | MSG_DONTWAIT);
    // A failed send may still have an answer waiting to be read.
    if (n < 0) return Read(wait);
    sent += size_t(n);
  }
  return std::nullopt;
}

// Data that arrives is thrown away, not kept in pending_; an end of stream or an error counts as
// closed.
bool RawConnection::ClosedWithin(std::chrono::milliseconds wait) {
  const auto end = Clock::now() + wait;
  while (Remaining(end) > 0) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, Remaining(end)) != 1) return false;
    char buffer[4096];
    const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) return true;
  }
  return false;
}
