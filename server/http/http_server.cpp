/*
 * Accepts connections on one event loop thread and gives each socket to an HttpConnection, which
 * serves it or answers 503 when the connection count refuses it. Listen must succeed before Run:
 * on an acceptor that is not open, OnAccept ends the chain of accepts and Run returns. After that
 * one accept or one retry timer is pending at a time, until Stop ends the loop.
 */
#include "server/http/http_server.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>

#include "server/http/connection_count.h"
#include "server/http/http_connection.h"

namespace net = boost::asio;
using net::ip::tcp;

namespace {
// After a failed accept (out of descriptors): a pause, not a busy loop.
constexpr auto kAcceptRetry = std::chrono::milliseconds(100);
}  // namespace

struct HttpServer::Impl {
  // Members are built in the order they are declared, so limits, count and handlers exist before
  // context is made from them. this->limits names the member, not the parameter that hides it.
  Impl(const HttpRouter& router, const HttpLimits& limits)
      : limits(limits),
        count(limits.maxConnections, limits.maxConnectionsPerAddress),
        handlers(size_t(limits.handlerThreads)),
        context{router, this->limits, handlers, count} {}

  void Accept();
  void OnAccept(boost::system::error_code error, tcp::socket socket);

  HttpLimits limits;
  ConnectionCount count;  // outlives the connections, which the loop holds
  net::thread_pool handlers;
  HttpContext context;
  // Declared after context and handlers, so it is destroyed before them: what is still pending in
  // the loop goes while they exist.
  net::io_context loop{1};
  tcp::acceptor acceptor{loop};
  net::steady_timer retry{loop};
};

void HttpServer::Impl::Accept() {
  acceptor.async_accept(loop, [this](boost::system::error_code error, tcp::socket socket) {
    OnAccept(error, std::move(socket));
  });
}

void HttpServer::Impl::OnAccept(boost::system::error_code error, tcp::socket socket) {
  if (error == net::error::operation_aborted || !acceptor.is_open()) return;
  if (error) {
    retry.expires_after(kAcceptRetry);
    retry.async_wait([this](boost::system::error_code e) {
      if (!e) Accept();
    });
    return;
  }
  boost::system::error_code ignored;
  socket.set_option(tcp::no_delay(true), ignored);  // small answers: no waiting on acks
  // If the peer has already gone, this gives a default endpoint instead of throwing, and the
  // connection is counted under 0.0.0.0.
  const auto peer = socket.remote_endpoint(ignored);
  std::string address = peer.address().to_string();
  // An empty string means the connection was admitted; otherwise the text is the reason sent with
  // the 503.
  const std::string refusal = count.Take(address);
  auto connection = std::make_shared<HttpConnection>(std::move(socket), context, std::move(address),
                                                     refusal.empty());
  if (refusal.empty())
    connection->Start();
  else
    connection->Refuse(503, refusal);
  Accept();
}

HttpServer::HttpServer(const HttpRouter& router, const HttpLimits& limits)
    : impl_(std::make_unique<Impl>(router, limits)) {}

HttpServer::~HttpServer() {
  Stop();
  impl_->handlers.join();
}

std::string HttpServer::Listen(const std::string& host, int port) {
  boost::system::error_code error;
  const std::string where = host + ":" + std::to_string(port);
  tcp::resolver resolver(impl_->loop);
  const auto found = resolver.resolve(
      host, std::to_string(port), tcp::resolver::passive | tcp::resolver::numeric_service, error);
  if (error || found.empty()) return "cannot listen on " + where + ": " + error.message();
  // Only the first address the host resolves to is tried.
  const tcp::endpoint endpoint = found.begin()->endpoint();
  tcp::acceptor& acceptor = impl_->acceptor;
  // SO_REUSEADDR only: a restart may take the port over from connections in
  // TIME_WAIT, never from a server listening on it.
  if (!acceptor.open(endpoint.protocol(), error) &&
      !acceptor.set_option(tcp::acceptor::reuse_address(true), error) &&
      !acceptor.bind(endpoint, error) &&
      !acceptor.listen(net::socket_base::max_listen_connections, error))
    return "";
  // The chain above stops at the first step that fails, with its code in error. Closing lets
  // Listen be tried again.
  acceptor.close();
  return "cannot listen on " + where + ": " + error.message();
}

int HttpServer::port() const {
  boost::system::error_code error;
  // After Listen with port 0 this is the port the system chose; when there is no local endpoint it
  // is 0.
  return impl_->acceptor.local_endpoint(error).port();
}

void HttpServer::Run() {
  // Queued before run(), which would return at once with no work.
  impl_->Accept();
  impl_->loop.run();
  impl_->handlers.join();
}

void HttpServer::Stop() {
  // Posted because the acceptor may be used by one thread at a time, and the loop's thread is
  // using it.
  net::post(impl_->loop, [impl = impl_.get()] {
    boost::system::error_code ignored;
    impl->acceptor.close(ignored);
    impl->loop.stop();
  });
}
