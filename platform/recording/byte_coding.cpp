/*
 * Turns integers and strings into bytes appended to a string, and takes them back off the front of
 * a view. The signed and text forms build on the plain varint, so its checks cover them as well.
 * Callers must read fields in the order they were written, since nothing in the bytes tells one
 * field from another.
 */
#include "platform/recording/byte_coding.h"

namespace {

constexpr int kMaxVarintBytes = 10;

}  // namespace

// Sends the low seven bits first, with the top bit set while more follow: 300 becomes 0xAC 0x02.
void PutVarint(std::string& out, uint64_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<char>((value & 0x7F) | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<char>(value));
}

void PutSignedVarint(std::string& out, int64_t value) {
  const auto bits = static_cast<uint64_t>(value);
  // Folds the sign into the lowest bit so that small negatives stay short: 0, -1, 1, -2 become 0,
  // 1, 2, 3.
  PutVarint(out, (bits << 1) ^ (value < 0 ? ~uint64_t{0} : 0));
}

void PutFixed(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void PutText(std::string& out, std::string_view text) {
  PutVarint(out, text.size());
  out.append(text);
}

bool GetVarint(std::string_view& in, uint64_t& value) {
  value = 0;
  for (int i = 0; i < kMaxVarintBytes && i < static_cast<int>(in.size()); ++i) {
    const auto byte = static_cast<uint8_t>(in[static_cast<size_t>(i)]);
    // Nine bytes carry 63 bits, so the tenth may add only the last one and may not continue.
    if (i == kMaxVarintBytes - 1 && byte > 1) return false;  // past 64 bits
    value |= static_cast<uint64_t>(byte & 0x7F) << (7 * i);
    if ((byte & 0x80) == 0) {
      if (byte == 0 && i > 0) return false;  // longer than it needs: not as written
      in.remove_prefix(static_cast<size_t>(i) + 1);
      return true;
    }
  }
  return false;
}

bool GetSignedVarint(std::string_view& in, int64_t& value) {
  uint64_t bits = 0;
  if (!GetVarint(in, bits)) return false;
  // The negated low bit is all ones for an odd number: 3 gives 1 with every bit flipped, which is
  // -2.
  value = static_cast<int64_t>((bits >> 1) ^ (~(bits & 1) + 1));
  return true;
}

bool GetFixed(std::string_view& in, uint64_t& value, int bytes) {
  if (in.size() < static_cast<size_t>(bytes)) return false;
  value = 0;
  for (int i = 0; i < bytes; ++i) {
    value |= static_cast<uint64_t>(static_cast<uint8_t>(in[static_cast<size_t>(i)])) << (8 * i);
  }
  in.remove_prefix(static_cast<size_t>(bytes));
  return true;
}

bool GetText(std::string_view& in, size_t maxBytes, std::string& text) {
  uint64_t length = 0;
  // The length is checked before it is used, but it has already left the view if the check fails.
  if (!GetVarint(in, length) || length > maxBytes || length > in.size()) return false;
  text.assign(in.substr(0, length));
  in.remove_prefix(length);
  return true;
}

uint64_t Fnv64(std::string_view bytes) {
  uint64_t hash = 14695981039346656037ull;
  for (const char byte : bytes) hash = (hash ^ static_cast<uint8_t>(byte)) * 1099511628211ull;
  return hash;
}
