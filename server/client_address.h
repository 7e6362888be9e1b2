// Whom a request's limits are counted for: the peer's address, or behind a
// reverse proxy (--behind-proxy) the address the proxy saw, which it put
// last in X-Forwarded-For (earlier entries are the client's to forge).
#pragma once

#include <string>

struct HttpRequest;

std::string ClientAddress(const HttpRequest& request, bool behindProxy);

// The network an address belongs to, as one holder usually has it: its IPv4
// /24 or IPv6 /56 ("192.0.2.0/24", "2001:db8:0:100::/56"). An IPv4 address
// written as IPv6 (::ffff:192.0.2.7) counts as IPv4; anything that is not an
// address is its own block.
std::string AddressBlock(const std::string& address);
