#include "server/client_address.h"

#include "server/http/http_message.h"

std::string ClientAddress(const HttpRequest& request, bool behindProxy) {
  if (!behindProxy || !request.has_header("X-Forwarded-For")) return request.remote_addr;
  // A proxy adds its own header line or appends to the last one.
  const size_t lines = request.get_header_value_count("X-Forwarded-For");
  const std::string header = request.get_header_value("X-Forwarded-For", lines - 1);
  const size_t comma = header.rfind(',');
  std::string last = comma == std::string::npos ? header : header.substr(comma + 1);
  const size_t start = last.find_first_not_of(' '), end = last.find_last_not_of(' ');
  if (start == std::string::npos) return request.remote_addr;
  return last.substr(start, end - start + 1);
}
