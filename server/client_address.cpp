/*
 * Finds the address a request is counted under and, separately, reduces an address to its network
 * block. The block is made on the binary form, so different spellings of one address give the same
 * text.
 */
#include "server/client_address.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

#include "server/http/http_message.h"

std::string ClientAddress(const HttpRequest& request, bool behindProxy) {
  if (!behindProxy || !request.has_header("X-Forwarded-For")) return request.remote_addr;
  // A proxy adds its own header line or appends to the last one.
  const size_t lines = request.get_header_value_count("X-Forwarded-For");
  // The has_header test above guarantees at least one line, so lines - 1 cannot wrap around.
  const std::string header = request.get_header_value("X-Forwarded-For", lines - 1);
  const size_t comma = header.rfind(',');
  std::string last = comma == std::string::npos ? header : header.substr(comma + 1);
  const size_t start = last.find_first_not_of(' '), end = last.find_last_not_of(' ');
  if (start == std::string::npos) return request.remote_addr;
  return last.substr(start, end - start + 1);
}

namespace {

constexpr int kIpv4BlockBits = 24, kIpv6BlockBits = 56;

// The address with every bit after the first `keep` cleared, and "/keep".
std::string Block(int family, void* address, size_t size, int keep) {
  auto* bytes = static_cast<unsigned char*>(address);
  // A byte keeps between 0 and 8 leading bits: with keep 56, byte 6 shifts by 8 for the mask 0xff
  // and byte 7 by 0 for 0x00.
  for (size_t i = 0; i < size; ++i)
    bytes[i] &= static_cast<unsigned char>(0xff00 >> std::clamp(keep - int(i) * 8, 0, 8));
  char text[INET6_ADDRSTRLEN] = {};
  inet_ntop(family, address, text, sizeof text);
  return std::string(text) + "/" + std::to_string(keep);
}

}  // namespace

std::string AddressBlock(const std::string& address) {
  in6_addr v6{};
  in_addr v4{};
  if (inet_pton(AF_INET6, address.c_str(), &v6) == 1) {
    if (!IN6_IS_ADDR_V4MAPPED(&v6)) return Block(AF_INET6, &v6, sizeof v6, kIpv6BlockBits);
    // The mapped form carries the IPv4 address in its last four bytes, already in network order.
    std::memcpy(&v4, v6.s6_addr + 12, sizeof v4);
  } else if (inet_pton(AF_INET, address.c_str(), &v4) != 1) {
    return address;
  }
  return Block(AF_INET, &v4, sizeof v4, kIpv4BlockBits);
}
