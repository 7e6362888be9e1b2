/*
 * Checks how a client is identified: first which address counts, the connection's peer or one from
 * the forwarding header, then which block that address falls into.
 */
#include "server/client_address.h"

#include <gtest/gtest.h>

#include "server/http/http_message.h"

namespace {

// Each element becomes a header line of its own, so one line holding a list and several lines can
// be tried apart.
HttpRequest From(const std::string& peer, std::vector<std::string> forwarded) {
  HttpRequest request;
  request.remote_addr = peer;
  for (const auto& line : forwarded) request.headers.emplace_back("X-Forwarded-For", line);
  return request;
}

TEST(ClientAddressTest, BehindAProxyTheAddressItSawCountsNotWhatTheClientClaims) {
  EXPECT_EQ(ClientAddress(From("10.0.0.9", {"6.6.6.6"}), false), "10.0.0.9");
  EXPECT_EQ(ClientAddress(From("127.0.0.1", {"203.0.113.7"}), true), "203.0.113.7");
  // The last entry wins, within one line here and across two lines below.
  EXPECT_EQ(ClientAddress(From("127.0.0.1", {"6.6.6.6, 203.0.113.7"}), true), "203.0.113.7");
  EXPECT_EQ(ClientAddress(From("127.0.0.1", {"6.6.6.6", "203.0.113.7"}), true), "203.0.113.7");
  EXPECT_EQ(ClientAddress(From("127.0.0.1", {}), true), "127.0.0.1");
  EXPECT_EQ(ClientAddress(From("127.0.0.1", {" , "}), true), "127.0.0.1");
}

// A /56 keeps three groups and the top byte of the fourth, so 56ff and 5601 both become 5600.
TEST(ClientAddressTest, AddressesOfOneNetworkShareABlock) {
  const struct {
    const char* address;
    const char* block;
  } cases[] = {
      {"127.0.0.1", "127.0.0.0/24"},
      {"127.0.0.250", "127.0.0.0/24"},
      {"203.0.113.77", "203.0.113.0/24"},
      {"::ffff:203.0.113.77", "203.0.113.0/24"},
      {"2001:db8:1234:56ff:1::9", "2001:db8:1234:5600::/56"},
      {"2001:db8:1234:5601::1", "2001:db8:1234:5600::/56"},
      {"::1", "::/56"},
      {"not an address", "not an address"},
  };
  for (const auto& c : cases) EXPECT_EQ(AddressBlock(c.address), c.block) << c.address;
}

}  // namespace
