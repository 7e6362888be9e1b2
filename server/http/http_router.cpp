/*
 * Answers a request by trying the routes in the order they were added; the first that matches both
 * path and method takes it. Handle calls Route and then lets onError_ fill in an error without a
 * body, while TryQuick is a separate attempt that may decline. Route calls handlers through Run,
 * which turns what they throw into a response.
 */
#include "server/http/http_router.h"

namespace {

constexpr const char* kSiteMethods = "GET, HEAD";
constexpr const char* kPatternSyntax = "\\^$.|?*+()[]{}";

// The Allow list for a set of methods: GET brings HEAD along.
std::string AllowList(const std::vector<std::string>& methods) {
  std::string allow;
  for (const std::string& method : methods) {
    // Several matching routes may share a method, which is listed once: GET, POST, GET gives "GET,
    // HEAD, POST".
    if (allow.find(method) != std::string::npos) continue;
    allow += (allow.empty() ? "" : ", ") + method;
    if (method == "GET") allow += ", HEAD";
  }
  return allow;
}

}  // namespace

void HttpRouter::Get(const std::string& pattern, HttpHandler handler) {
  Add("GET", pattern, std::move(handler));
}

void HttpRouter::Post(const std::string& pattern, HttpHandler handler) {
  Add("POST", pattern, std::move(handler));
}

// A plain path is compared as text: the tables are read thousands of times
// a second, and a regular expression's match costs more than the rest of
// the route.
void HttpRouter::Add(const std::string& method, const std::string& pattern, HttpHandler handler) {
  // A dot counts as syntax too, so "/a.json" is matched as a regular expression, where the dot
  // stands for any character.
  const bool plain = pattern.find_first_of(kPatternSyntax) == std::string::npos;
  routes_.push_back({method, plain ? pattern : "", std::regex(pattern), std::move(handler)});
}

bool HttpRouter::Matches(const struct Route& route, HttpRequest& request) {
  // The captures are iterators into request.path, so the path must stay unchanged while a handler
  // uses them.
  if (route.literal.empty()) return std::regex_match(request.path, request.matches, route.pattern);
  // Clears captures left by an earlier pattern that matched this path under another method.
  request.matches = {};
  return request.path == route.literal;
}

void HttpRouter::Quick(const std::string& path, HttpQuickHandler handler) {
  quick_.emplace_back(path, std::move(handler));
}

bool HttpRouter::TryQuick(const HttpRequest& request, HttpResponse& response) const {
  if (request.method != "GET" && request.method != "HEAD") return false;
  for (const auto& [path, handler] : quick_) {
    if (path != request.path) continue;
    try {
      return handler(request, response);
    } catch (...) {
      response = HttpResponse();
      return false;  // the route will say what is wrong
    }
  }
  return false;
}

HttpResponse HttpRouter::Handle(HttpRequest& request) const {
  HttpResponse response = Route(request);
  if (response.status >= 400 && response.body.empty() && onError_) onError_(request, response);
  return response;
}

HttpResponse HttpRouter::Error(int status) const {
  HttpRequest request;
  HttpResponse response;
  response.status = status;
  if (onError_) onError_(request, response);
  return response;
}

HttpResponse HttpRouter::Route(HttpRequest& request) const {
  const std::string method = request.method == "HEAD" ? "GET" : request.method;
  std::vector<std::string> known;
  for (const struct Route& route : routes_) {
    if (!Matches(route, request)) continue;
    // A path match under another method is only remembered, as a later route may still take the
    // request.
    if (route.method != method) {
      known.push_back(route.method);
      continue;
    }
    HttpResponse response;
    Run(route.handler, request, response);
    return response;
  }
  HttpResponse response;
  // Methods other than GET, HEAD and POST get 405 even on a path no route matches; 404 is left for
  // those three.
  if (!known.empty() || (method != "GET" && method != "POST")) {
    response.status = 405;
    response.set_header("Allow", known.empty() ? kSiteMethods : AllowList(known));
  } else if (method == "GET" && fallback_) {
    request.matches = {};
    bool found = false;
    Run([&](const auto& req, auto& res) { found = fallback_(req, res); }, request, response);
    // A fallback that threw also leaves found false; a status of 400 or more is kept, and only a
    // plain miss becomes 404.
    if (!found && response.status < 400) {
      response = HttpResponse();
      response.status = 404;
    }
  } else {
    response.status = 404;
  }
  return response;
}

void HttpRouter::Run(const HttpHandler& handler, HttpRequest& request,
                     HttpResponse& response) const {
  try {
    handler(request, response);
  } catch (...) {
    // Drops whatever the handler had set before it threw, so no half-made answer goes out.
    response = HttpResponse();
    if (onException_)
      onException_(request, response, std::current_exception());
    else
      response.status = 500;
  }
}
