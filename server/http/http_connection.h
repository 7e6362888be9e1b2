// One client connection on the event loop: it waits for a request (cheaply,
// with no buffer beyond a small first read), reads its headers and body
// under one deadline, hands it to the handler threads, and writes the answer.
// Internal to the HTTP layer.
#pragma once

#include <array>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "server/http/connection_count.h"
#include "server/http/http_limits.h"
#include "server/http/http_router.h"
#include "server/http/http_stream.h"

struct HttpContext {
  const HttpRouter& router;
  const HttpLimits& limits;
  boost::asio::thread_pool& handlers;
  ConnectionCount& count;
};

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
 public:
  // `counted`: the connection holds a place in `context.count`, to give back.
  HttpConnection(boost::asio::ip::tcp::socket socket, HttpContext& context, std::string address,
                 bool counted);
  ~HttpConnection();

  void Start();
  // Answers `status` at once and closes (the connection was not let in).
  void Refuse(int status, const std::string& reason);

 private:
  using Parser = boost::beast::http::request_parser<boost::beast::http::string_body>;
  using Clock = std::chrono::steady_clock;

  void AwaitRequest(std::chrono::seconds limit);
  void ReadHeader();
  void OnHeader(boost::beast::error_code error);
  // Why the header is refused (its status), or 0 when it is taken.
  int CheckHeader(std::string& reason) const;
  void ReadBody();
  void Dispatch();
  void Send(HttpResponse response, bool keepAlive);
  // An answer that goes on: the head, then the stream's pieces.
  void SendStream(const HttpResponse& response);
  void WriteStream();
  void WatchReader();
  void Fail(boost::beast::error_code error);
  void Linger();
  void Drain(size_t drained);
  void LogRequest(int status, size_t bytes) const;

  boost::beast::tcp_stream stream_;
  boost::beast::flat_buffer buffer_;
  std::optional<Parser> parser_;
  boost::beast::http::response<boost::beast::http::string_body> response_;
  HttpContext& context_;
  std::string address_;
  bool counted_;
  bool head_ = false;
  std::string method_ = "-", target_ = "-";
  Clock::time_point started_;
  std::unique_ptr<std::array<char, 4096>> scratch_;  // for Linger and a stream's reader
  std::shared_ptr<HttpStream> stream_out_;
  std::vector<HttpPiece> writing_;  // held while written
  bool streamWriting_ = false;
};
