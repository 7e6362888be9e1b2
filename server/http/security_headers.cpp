/*
 * Sets fixed headers on a response and sees that its content policy says who may frame it.
 */
#include "server/http/security_headers.h"

namespace {
constexpr const char* kPolicy = "Content-Security-Policy";
constexpr const char* kNoFraming = "frame-ancestors 'none'";
}  // namespace

void AddSecurityHeaders(HttpResponse& response) {
  response.set_header("X-Content-Type-Options", "nosniff");
  response.set_header("Referrer-Policy", "no-referrer");
  if (!response.has_header(kPolicy)) return response.set_header(kPolicy, kDefaultContentPolicy);
  std::string policy = response.get_header_value(kPolicy);
  // "default-src 'self'" gains "; frame-ancestors 'none'"; a policy that already names
  // frame-ancestors stays unchanged.
  if (policy.find("frame-ancestors") == std::string::npos)
    response.set_header(kPolicy, policy + "; " + kNoFraming);
}
