// The route table: which handler answers which method and path. HEAD is
// answered as GET (the layer leaves out the body); a path some route knows
// asked with another method gets 405 and the methods it takes (Allow).
#pragma once

#include <exception>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "server/http/http_message.h"

using HttpHandler = std::function<void(const HttpRequest&, HttpResponse&)>;
// For GET paths no route matches (the site's files); false when it has none.
using HttpFallback = std::function<bool(const HttpRequest&, HttpResponse&)>;
// For a GET path whose answer may be in memory: true when it answered from
// there without waiting on anything, false to leave it to the path's route.
using HttpQuickHandler = std::function<bool(const HttpRequest&, HttpResponse&)>;
using HttpExceptionHandler =
    std::function<void(const HttpRequest&, HttpResponse&, std::exception_ptr)>;

class HttpRouter {
 public:
  // `pattern` matches the whole decoded path; its groups land in `matches`.
  void Get(const std::string& pattern, HttpHandler handler);
  void Post(const std::string& pattern, HttpHandler handler);
  // Quick answers are given on the connections' own thread, before the
  // request is handed to the handlers' threads: no wait, no thread switch.
  void Quick(const std::string& path, HttpQuickHandler handler);
  void set_fallback(HttpFallback fallback) { fallback_ = std::move(fallback); }
  // Turns what a handler threw into an answer.
  void set_exception_handler(HttpExceptionHandler handler) { onException_ = std::move(handler); }
  // Fills the body of an error answer a handler left empty.
  void set_error_handler(HttpHandler handler) { onError_ = std::move(handler); }

  HttpResponse Handle(HttpRequest& request) const;
  // True, with the answer, when a quick handler gave one.
  bool TryQuick(const HttpRequest& request, HttpResponse& response) const;
  // An answer to a request refused before it reached any route.
  HttpResponse Error(int status) const;

 private:
  struct Route {
    std::string method;
    std::string literal;  // the pattern, when it is a plain path: compared, not matched
    std::regex pattern;
    HttpHandler handler;
  };
  void Add(const std::string& method, const std::string& pattern, HttpHandler handler);
  static bool Matches(const struct Route& route, HttpRequest& request);
  HttpResponse Route(HttpRequest& request) const;
  void Run(const HttpHandler& handler, HttpRequest& request, HttpResponse& response) const;

  std::vector<struct Route> routes_;
  std::vector<std::pair<std::string, HttpQuickHandler>> quick_;
  HttpFallback fallback_;
  HttpExceptionHandler onException_;
  HttpHandler onError_;
};
