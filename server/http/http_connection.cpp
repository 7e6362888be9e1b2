/*
 * Drives one client connection as a chain of asynchronous steps: wait for a byte, read the header,
 * read the body, dispatch, send, then wait again or linger and close. Completion handlers hold a
 * shared pointer to the connection, so it lives while something is in flight and is destroyed once
 * a chain ends without a further step. It must therefore be owned by a shared_ptr before Start or
 * Refuse is called. A streamed answer leaves this chain for a write loop beside a read that
 * watches for the client's closing.
 */
#include "server/http/http_connection.h"

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <sstream>

#include "server/http/security_headers.h"
#include "server/server_log.h"

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

namespace {

constexpr size_t kFirstRead = 1024;  // what an idle connection's wait holds
constexpr auto kLingerTime = std::chrono::seconds(2);
constexpr size_t kLingerBytes = 1 << 20;
constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

bool SameText(beast::string_view a, beast::string_view b) {
  return beast::iequals(a, b);
}

}  // namespace

HttpConnection::HttpConnection(net::ip::tcp::socket socket, HttpContext& context,
                               std::string address, bool counted)
    : stream_(std::move(socket)),
      context_(context),
      address_(std::move(address)),
      counted_(counted) {}

// Runs when the last pending handler lets go of the connection, so the place is given back however
// it ended: failure, refusal or normal close.
HttpConnection::~HttpConnection() {
  if (counted_) context_.count.Release(address_);
}

void HttpConnection::Start() {
  AwaitRequest(context_.limits.requestDeadline);
}

void HttpConnection::Refuse(int status, const std::string& reason) {
  LogLine("refused " + address_ + ": " + reason);
  Send(context_.router.Error(status), false);
}

// Waits for a request's first byte with a small read, not a parser.
void HttpConnection::AwaitRequest(std::chrono::seconds limit) {
  // Bytes past the last request's end are already in buffer_; a read could stall, as the client
  // may send nothing more until it is answered.
  if (buffer_.size() > 0) return ReadHeader();  // pipelined
  buffer_.shrink_to_fit();
  stream_.expires_after(limit);
  stream_.async_read_some(buffer_.prepare(kFirstRead),
                          [self = shared_from_this()](beast::error_code error, size_t n) {
                            if (error) return self->Fail(error);
                            self->buffer_.commit(n);
                            self->ReadHeader();
                          });
}

void HttpConnection::ReadHeader() {
  // Timing starts with the request's first bytes, so the logged time leaves out the idle wait. The
  // old method and target are cleared so that a refusal before parsing does not log the previous
  // request.
  started_ = Clock::now();
  method_ = target_ = "-";
  head_ = false;
  parser_.emplace();
  parser_->header_limit(static_cast<uint32_t>(context_.limits.maxHeaderBytes));
  parser_->body_limit(context_.limits.maxBodyBytes);
  stream_.expires_after(context_.limits.requestDeadline);  // headers and body together
  http::async_read_header(
      stream_, buffer_, *parser_,
      [self = shared_from_this()](beast::error_code error, size_t) { self->OnHeader(error); });
}

void HttpConnection::OnHeader(beast::error_code error) {
  if (error == http::error::header_limit)
    return Refuse(431, "the request's header is larger than " +
                           std::to_string(context_.limits.maxHeaderBytes) + " bytes");
  if (error == http::error::body_limit) return Refuse(413, "the body is too large");
  if (error == http::error::bad_content_length || error == http::error::bad_transfer_encoding)
    return Refuse(400, "conflicting body lengths");
  // No answer is tried here: after a timeout the tcp_stream has closed the socket, and in the
  // other cases the client has ended or dropped the connection.
  if (error == beast::error::timeout || error == http::error::end_of_stream ||
      error == net::error::connection_reset || error == net::error::eof)
    return Fail(error);
  if (error) return Refuse(400, "a malformed request (" + error.message() + ")");
  const auto& header = parser_->get();
  method_ = std::string(header.method_string());
  target_ = std::string(header.target());
  head_ = header.method() == http::verb::head;
  std::string reason;
  if (const int status = CheckHeader(reason)) return Refuse(status, reason);
  // A client that expects 100-continue may hold its body back until told to go on; without a body
  // there is nothing to ask for.
  if (!SameText(header[http::field::expect], "100-continue") || parser_->is_done())
    return ReadBody();
  net::async_write(stream_, net::buffer(kContinue.data(), kContinue.size()),
                   [self = shared_from_this()](beast::error_code error, size_t) {
                     if (error) return self->Fail(error);
                     self->ReadBody();
                   });
}

int HttpConnection::CheckHeader(std::string& reason) const {
  const auto& header = parser_->get();
  // The limit itself is allowed: with 100, a hundred fields pass and one more gives 431.
  if (size_t(std::distance(header.begin(), header.end())) > context_.limits.maxHeaderFields) {
    reason = "more than " + std::to_string(context_.limits.maxHeaderFields) + " header fields";
    return 431;
  }
  // One length or none: a proxy in front may have read another, and a second
  // request hidden in this one's body would pass it unseen.
  const size_t lengths = header.count(http::field::content_length);
  const auto length = header[http::field::content_length];
  // A value such as "5, 5" puts two lengths in a single field, which counting the fields alone
  // would miss.
  if (lengths > 1 || length.find(',') != beast::string_view::npos) {
    reason = "more than one Content-Length";
    return 400;
  }
  if (lengths == 1 && header.count(http::field::transfer_encoding) > 0) {
    reason = "both Content-Length and Transfer-Encoding";
    return 400;
  }
  return 0;
}

void HttpConnection::ReadBody() {
  if (parser_->is_done()) return Dispatch();
  http::async_read(stream_, buffer_, *parser_,
                   [self = shared_from_this()](beast::error_code error, size_t) {
                     // A chunked body declares no size in its header, so its excess shows only
                     // while it is read.
                     if (error == http::error::body_limit)
                       return self->Refuse(413, "the body is too large");
                     if (error) return self->Fail(error);
                     self->Dispatch();
                   });
}

void HttpConnection::Dispatch() {
  stream_.expires_never();  // no client wait while the handler runs
  // Dropping the parser once the message is taken out also tells Fail that the request arrived in
  // full: a later timeout is not logged as a late request.
  auto message = parser_->release();
  parser_.reset();
  HttpRequest request;
  request.method = method_;
  request.remote_addr = address_;
  const bool keepAlive = message.keep_alive();
  if (!ParseTarget(target_, request)) return Refuse(400, "a bad request target");
  for (const auto& field : message)
    request.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
  request.body = std::move(message.body());
  // Quick handlers run right here on the connection's executor, so one that waits would hold up
  // the event loop; false sends the request on to the thread pool.
  if (HttpResponse quick; context_.router.TryQuick(request, quick))
    return Send(std::move(quick), keepAlive);
  net::post(context_.handlers,
            [self = shared_from_this(), request = std::move(request), keepAlive]() mutable {
              // Routing starts only after the request has moved into this lambda, because the
              // captures it fills point into request.path and may not survive a move.
              HttpResponse response = self->context_.router.Handle(request);
              net::post(self->stream_.get_executor(),
                        [self, response = std::move(response), keepAlive]() mutable {
                          self->Send(std::move(response), keepAlive);
                        });
            });
}

void HttpConnection::Send(HttpResponse response, bool keepAlive) {
  AddSecurityHeaders(response);
  if (response.stream && !head_) return SendStream(response);
  if (response.stream) response.stream->Close();  // HEAD: the head alone
  // A member and not a local, because async_write refers to it until the write completes. It is
  // emptied afterwards so that an idle connection does not keep the last body.
  response_ = {};
  response_.version(11);
  response_.result(static_cast<unsigned>(response.status));
  // insert adds beside a field of the same name, where set would replace it, so repeated headers
  // all go out.
  for (const auto& [name, value] : response.headers) response_.insert(name, value);
  response_.keep_alive(keepAlive);
  const size_t bytes = response.body.size();
  response_.content_length(bytes);
  if (!head_) response_.body() = std::move(response.body);  // HEAD: the length, no body
  LogRequest(response.status, head_ ? 0 : bytes);
  stream_.expires_after(context_.limits.writeDeadline);
  http::async_write(stream_, response_,
                    [self = shared_from_this(), keepAlive](beast::error_code error, size_t) {
                      if (error) return self->Fail(error);
                      self->response_ = {};
                      if (!keepAlive) return self->Linger();
                      self->AwaitRequest(self->context_.limits.idleLimit);
                    });
}

void HttpConnection::SendStream(const HttpResponse& response) {
  http::response<http::empty_body> head;
  head.version(11);
  head.result(static_cast<unsigned>(response.status));
  for (const auto& [name, value] : response.headers) head.insert(name, value);
  head.set(http::field::connection, "close");  // the answer ends when the connection does
  std::ostringstream text;
  text << head.base();
  LogRequest(response.status, 0);
  stream_out_ = response.stream;
  writing_ = {std::make_shared<const std::string>(text.str())};
  streamWriting_ = true;
  stream_.expires_never();
  net::async_write(stream_, net::buffer(*writing_[0]),
                   [self = shared_from_this()](beast::error_code error, size_t) {
                     self->streamWriting_ = false;
                     if (error) return self->Fail(error);
                     // Attached only after the head is out, so no piece can precede it. The
                     // callback holds a weak pointer, so it does not keep a finished connection
                     // alive, and post moves the write to the connection's executor, whichever
                     // thread calls.
                     self->stream_out_->Attach([weak = std::weak_ptr(self)] {
                       if (auto self = weak.lock())
                         net::post(self->stream_.get_executor(), [self] { self->WriteStream(); });
                     });
                     self->WatchReader();
                   });
}

// Writes what is queued, one write at a time; the stream closed and
// drained, the connection closes.
void HttpConnection::WriteStream() {
  // A call during a write returns at once; what was queued meanwhile is picked up when the
  // finished write calls WriteStream again.
  if (streamWriting_ || !stream_out_) return;
  if (!stream_out_->Take(writing_)) {
    stream_out_.reset();
    // What was written still goes out before the end; the reader's watch ends too.
    beast::error_code ignored;
    stream_.socket().shutdown(net::ip::tcp::socket::shutdown_both, ignored);
    return;
  }
  if (writing_.empty()) return;
  std::vector<net::const_buffer> buffers;
  for (const HttpPiece& piece : writing_) buffers.push_back(net::buffer(*piece));
  streamWriting_ = true;
  // A reader that takes nothing for this long is gone.
  stream_.expires_after(context_.limits.writeDeadline);
  net::async_write(stream_, buffers, [self = shared_from_this()](beast::error_code error, size_t) {
    self->streamWriting_ = false;
    self->writing_.clear();
    if (error) {
      if (self->stream_out_) self->stream_out_->Close();
      self->stream_out_.reset();
      return self->Fail(error);
    }
    self->WriteStream();
  });
}

// The reader sends nothing more; when it closes, the stream closes.
void HttpConnection::WatchReader() {
  if (!scratch_) scratch_ = std::make_unique<std::array<char, 4096>>();
  // Reads the socket directly, past the tcp_stream's timer, so a reader that stays silent is not
  // timed out. This pending read also keeps the connection alive between pieces, as the stream's
  // callback does not.
  stream_.socket().async_read_some(net::buffer(*scratch_),
                                   [self = shared_from_this()](beast::error_code error, size_t) {
                                     if (!error) return self->WatchReader();
                                     if (self->stream_out_) self->stream_out_->Close();
                                   });
}

void HttpConnection::Fail(beast::error_code error) {
  // The parser is empty during the wait for a first byte, so an idle connection that times out
  // closes without a log line.
  if (error == beast::error::timeout && parser_)
    LogLine("refused " + address_ + ": the request did not arrive within " +
            std::to_string(context_.limits.requestDeadline.count()) + " s");
  beast::error_code ignored;
  stream_.socket().shutdown(net::ip::tcp::socket::shutdown_both, ignored);
}

// Closes gently: our side first, then what the client still sends is read
// and dropped for a moment, so that closing does not reset the connection
// before the client has read the answer.
void HttpConnection::Linger() {
  beast::error_code ignored;
  stream_.socket().shutdown(net::ip::tcp::socket::shutdown_send, ignored);
  // Set once for the whole drain and not renewed for each read, so a client sending slowly cannot
  // stretch it.
  stream_.expires_after(kLingerTime);
  scratch_ = std::make_unique<std::array<char, 4096>>();
  Drain(0);
}

void HttpConnection::Drain(size_t drained) {
  stream_.async_read_some(net::buffer(*scratch_),
                          [self = shared_from_this(), drained](beast::error_code error, size_t n) {
                            // When an error, the client's close or the byte limit ends this chain,
                            // no handler holds the connection any more and its destruction closes
                            // the socket.
                            if (!error && drained + n <= kLingerBytes) self->Drain(drained + n);
                          });
}

void HttpConnection::LogRequest(int status, size_t bytes) const {
  // A connection refused before ReadHeader has no start time and logs 0 ms.
  const double ms =
      started_ == Clock::time_point()
          ? 0
          : std::chrono::duration<double, std::milli>(Clock::now() - started_).count();
  // The path only: a query may carry what its sender would keep out of logs.
  const std::string path = target_.substr(0, target_.find('?'));
  char tail[64];
  std::snprintf(tail, sizeof tail, " %d %zu %.1fms", status, bytes, ms);
  LogLine(address_ + " " + Printable(method_, 16) + " " + Printable(path) + tail);
}
