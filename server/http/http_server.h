// The HTTP server: one event loop thread carries every connection (thousands
// of idle ones cost a socket and a small buffer each), a few handler threads
// run the routes, whose work may wait on the store or the verifier.
#pragma once

#include <memory>
#include <string>

#include "server/http/http_limits.h"
#include "server/http/http_router.h"

class HttpServer {
 public:
  HttpServer(const HttpRouter& router, const HttpLimits& limits);
  ~HttpServer();

  // Binds and listens (never on a port another socket listens on);
  // "" or why it cannot.
  std::string Listen(const std::string& host, int port);
  int port() const;  // the port it listens on, once it does
  // Serves until Stop(); the handlers under way finish first.
  void Run();
  void Stop();  // from any thread

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
