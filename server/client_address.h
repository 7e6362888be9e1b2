// Whom a request's limits are counted for: the peer's address, or behind a
// reverse proxy (--behind-proxy) the address the proxy saw, which it put
// last in X-Forwarded-For (earlier entries are the client's to forge).
#pragma once

#include <string>

struct HttpRequest;

std::string ClientAddress(const HttpRequest& request, bool behindProxy);
