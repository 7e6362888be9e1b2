/*
 * Looks up and edits headers and query parameters kept as ordered lists of pairs, and turns a raw
 * request target into a decoded path and parameters. Header names compare without regard to case,
 * parameter names exactly. The target is split at '?', '&' and '=' first and decoded afterwards,
 * so an encoded separator stays part of its text.
 */
#include "server/http/http_message.h"

#include <strings.h>

namespace {

bool SameName(std::string_view a, std::string_view b) {
  // The sizes are compared first because a string_view need not end in a null byte; strncasecmp
  // then stays within both.
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool HttpRequest::has_param(std::string_view key) const {
  for (const auto& [name, value] : params)
    if (name == key) return true;
  return false;
}

std::string HttpRequest::get_param_value(std::string_view key) const {
  // Of a repeated parameter, the first value sent is the one returned.
  for (const auto& [name, value] : params)
    if (name == key) return value;
  return "";
}

bool HttpRequest::has_header(std::string_view name) const {
  return get_header_value_count(name) > 0;
}

std::string HttpRequest::get_header_value(std::string_view name, size_t id) const {
  // The name is tested first, so id goes down only on a match: id 1 passes the first matching line
  // and returns the second.
  for (const auto& [key, value] : headers)
    if (SameName(key, name) && id-- == 0) return value;
  return "";
}

size_t HttpRequest::get_header_value_count(std::string_view name) const {
  size_t count = 0;
  for (const auto& [key, value] : headers) count += SameName(key, name);
  return count;
}

void HttpResponse::set_content(std::string content, std::string_view contentType) {
  body = std::move(content);
  set_header("Content-Type", std::string(contentType));
}

void HttpResponse::set_header(std::string_view name, std::string value) {
  for (auto& [key, old] : headers)
    if (SameName(key, name)) {
      old = std::move(value);
      return;
    }
  headers.emplace_back(name, std::move(value));
}

void HttpResponse::set_redirect(std::string_view location, int code) {
  status = code;
  set_header("Location", std::string(location));
}

bool HttpResponse::has_header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (SameName(key, name)) return true;
  return false;
}

std::string HttpResponse::get_header_value(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (SameName(key, name)) return value;
  return "";
}

std::optional<std::string> PercentDecode(std::string_view text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+' && plusIsSpace) {
      out += ' ';
    } else if (text[i] != '%') {
      out += text[i];
    } else {
      // An escape needs two more characters: "%4" gives 0 + 2 >= 2 and fails, while "%2F" goes on
      // and becomes 2 * 16 + 15 = 47, a '/'.
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      out += char(high * 16 + low);
      i += 2;
    }
  }
  return out;
}

bool ParseTarget(std::string_view target, HttpRequest& request) {
  if (!target.starts_with('/')) return false;
  const size_t mark = target.find('?');
  const auto path = PercentDecode(target.substr(0, mark), false);
  if (!path) return false;
  // From here on the request is changed even if a bad escape in the query returns false later, so
  // a caller must not use it then.
  request.target = target;
  request.path = *path;
  request.params.clear();
  std::string_view query = mark == std::string_view::npos ? "" : target.substr(mark + 1);
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? "" : query.substr(amp + 1);
    if (pair.empty()) continue;
    // Only the first '=' separates: "a=b=c" gives a the value "b=c", and a bare "flag" gets an
    // empty value.
    const size_t equals = pair.find('=');
    const auto key = PercentDecode(pair.substr(0, equals), true);
    const auto value =
        PercentDecode(equals == std::string_view::npos ? "" : pair.substr(equals + 1), true);
    if (!key || !value) return false;
    request.params.emplace_back(*key, *value);
  }
  return true;
}
