// A bare TCP connection to the server on 127.0.0.1, for the tests that send
// what no HTTP client library would: a byte at a time, floods of headers,
// two lengths, encoded separators.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

struct RawAnswer {
  int status = 0;
  std::string head;  // the status line and the headers
  std::string body;
  // A header's value ("" when absent), its name matched without case.
  std::string Header(std::string_view name) const;
};

class RawConnection {
 public:
  explicit RawConnection(int port);
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool connected() const { return fd_ >= 0; }
  // False once the server has closed the connection.
  bool Send(std::string_view bytes);
  // One answer (its body by Content-Length; none for HEAD), within `wait`.
  std::optional<RawAnswer> Read(std::chrono::milliseconds wait, bool head = false);
  // Sends `line` again and again (at most `most` bytes) while watching for
  // an answer: a server that refuses early is read, not written into.
  std::optional<RawAnswer> FloodUntilAnswered(std::string_view line, size_t most,
                                              std::chrono::milliseconds wait);
  // True when the server closes the connection within `wait`.
  bool ClosedWithin(std::chrono::milliseconds wait);

 private:
  // Reads what has come into `pending_`; false on end or error.
  bool ReadSome(std::chrono::milliseconds wait);
  std::optional<RawAnswer> TakeAnswer(bool head);

  int fd_ = -1;
  std::string pending_;
};
