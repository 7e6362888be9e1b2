#include "server/http/http_router.h"

namespace {

constexpr const char* kSiteMethods = "GET, HEAD";

// The Allow list for a set of methods: GET brings HEAD along.
std::string AllowList(const std::vector<std::string>& methods) {
  std::string allow;
  for (const std::string& method : methods) {
    if (allow.find(method) != std::string::npos) continue;
    allow += (allow.empty() ? "" : ", ") + method;
    if (method == "GET") allow += ", HEAD";
  }
  return allow;
}

}  // namespace

void HttpRouter::Get(const std::string& pattern, HttpHandler handler) {
  routes_.push_back({"GET", std::regex(pattern), std::move(handler)});
}

void HttpRouter::Post(const std::string& pattern, HttpHandler handler) {
  routes_.push_back({"POST", std::regex(pattern), std::move(handler)});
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
    if (!std::regex_match(request.path, request.matches, route.pattern)) continue;
    if (route.method != method) {
      known.push_back(route.method);
      continue;
    }
    HttpResponse response;
    Run(route.handler, request, response);
    return response;
  }
  HttpResponse response;
  if (!known.empty() || (method != "GET" && method != "POST")) {
    response.status = 405;
    response.set_header("Allow", known.empty() ? kSiteMethods : AllowList(known));
  } else if (method == "GET" && fallback_) {
    request.matches = {};
    bool found = false;
    Run([&](const auto& req, auto& res) { found = fallback_(req, res); }, request, response);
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
    response = HttpResponse();
    if (onException_)
      onException_(request, response, std::current_exception());
    else
      response.status = 500;
  }
}
