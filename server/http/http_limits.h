// What the HTTP layer allows one client, named once. A request's headers and
// body have one deadline as a whole (a client sending a byte now and then
// cannot hold a connection), an idle keep-alive connection costs a socket and
// a small buffer only, and no address takes every connection.
#pragma once

#include <chrono>
#include <cstddef>

struct HttpLimits {
  static constexpr std::chrono::seconds kRequestDeadline{10};
  static constexpr std::chrono::seconds kIdleLimit{60};
  static constexpr std::chrono::seconds kWriteDeadline{30};
  static constexpr size_t kMaxHeaderBytes = 16 * 1024;  // the request line and every header
  static constexpr size_t kMaxHeaderFields = 100;
  static constexpr size_t kMaxConnections = 10000;
  static constexpr size_t kMaxConnectionsPerAddress = 256;

  std::chrono::seconds requestDeadline = kRequestDeadline;  // from a request's first byte
  std::chrono::seconds idleLimit = kIdleLimit;              // between keep-alive requests
  std::chrono::seconds writeDeadline = kWriteDeadline;      // for one answer
  size_t maxHeaderBytes = kMaxHeaderBytes;
  size_t maxHeaderFields = kMaxHeaderFields;
  size_t maxBodyBytes = 256 * 1024;
  size_t maxConnections = kMaxConnections;
  size_t maxConnectionsPerAddress = kMaxConnectionsPerAddress;  // 0: no limit
  int handlerThreads = 8;  // the handlers may wait on the store or the verifier
};
