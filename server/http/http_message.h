// The HTTP layer's seam: a request and its answer as plain values, so the
// handlers never see the library that carries them. The member names follow
// the usual C++ HTTP library convention, so handlers read as they always have.
#pragma once

#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

class HttpStream;

struct HttpRequest {
  std::string method;  // "GET", "HEAD", "POST", ...
  std::string path;    // percent-decoded, without the query
  std::string target;  // as sent: path and query still encoded
  HttpHeaders headers;
  std::string body;
  std::string remote_addr;                                  // the peer's address
  std::smatch matches;                                      // the route's captures, over `path`
  std::vector<std::pair<std::string, std::string>> params;  // the query, decoded

  bool has_param(std::string_view key) const;
  std::string get_param_value(std::string_view key) const;  // "" when absent
  bool has_header(std::string_view name) const;
  // The id-th line of the header `name` (case-insensitive), "" when absent.
  std::string get_header_value(std::string_view name, size_t id = 0) const;
  size_t get_header_value_count(std::string_view name) const;
};

struct HttpResponse {
  int status = 200;
  std::string body;
  HttpHeaders headers;
  // An answer that goes on: the head is written without a length, then the
  // stream's pieces until it closes (server/http/http_stream.h).
  std::shared_ptr<HttpStream> stream;

  void set_content(std::string content, std::string_view contentType);
  void set_header(std::string_view name, std::string value);  // replaces
  void set_redirect(std::string_view location, int code = 302);
  bool has_header(std::string_view name) const;
  std::string get_header_value(std::string_view name) const;
};

// Splits a request target into its decoded path and query parameters;
// nothing when it is not a path ("*", a full URL) or its encoding is bad.
bool ParseTarget(std::string_view target, HttpRequest& request);
// %XX and, when `plusIsSpace`, '+' decoded; nothing for a bad escape.
std::optional<std::string> PercentDecode(std::string_view text, bool plusIsSpace);
