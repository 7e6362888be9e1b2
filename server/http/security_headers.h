// What every answer carries, whoever made it: no type sniffing, no framing
// by other sites, no referrer sent on.
#pragma once

#include "server/http/http_message.h"

// The policy for answers that set none (the API's JSON, errors): nothing
// loads, nothing frames.
inline constexpr const char* kDefaultContentPolicy = "default-src 'none'; frame-ancestors 'none'";

// Adds the headers; a policy the handler set gains frame-ancestors 'none'.
void AddSecurityHeaders(HttpResponse& response);
