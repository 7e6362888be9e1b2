/*
 * Packs bytes greedily into literal runs and back-references, and unpacks them under strict
 * bounds. Compress looks up each position in hash chains of earlier positions, takes the longest
 * match it finds there, and holds unmatched bytes back until a copy or the end flushes them.
 * Decompress needs no tables: it rebuilds the output from the tokens and copies from what it has
 * already written.
 */
#include "platform/recording/answer_compression.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/recording/byte_coding.h"

namespace {

// Changing these limits, the hash or the search order can change what Compress gives for the same
// bytes, and GetAnswers refuses a recording whose packed answers differ from Compress's output.
constexpr size_t kMinCopy = 4;
constexpr size_t kLongCopy = 0x7F;  // this code: the length goes on in a varint
constexpr size_t kMaxCopy = 1 << 16;
constexpr size_t kMaxLiterals = 0x80;
constexpr size_t kWindow = 1 << 16;
constexpr int kHashBits = 14;
constexpr int kChainSteps = 16;  // earlier places with the same hash tried

// Needs four bytes from `at` on, which both callers check. A collision costs only a search step,
// as MatchLength compares the bytes themselves.
uint32_t HashAt(std::string_view bytes, size_t at) {
  uint32_t word = 0;
  std::memcpy(&word, bytes.data() + at, sizeof word);
  return (word * 2654435761u) >> (32 - kHashBits);
}

// `from` lies before `at`, so bounding the later position bounds both. The match may run past `at`
// into itself.
size_t MatchLength(std::string_view bytes, size_t from, size_t at) {
  const size_t limit = std::min(kMaxCopy, bytes.size() - at);
  size_t length = 0;
  while (length < limit && bytes[from + length] == bytes[at + length]) ++length;
  return length;
}

void FlushLiterals(std::string& out, std::string_view bytes, size_t& start, size_t end) {
  while (start < end) {
    // The control byte holds run - 1 in seven bits, so 300 literals go out as runs of 128, 128 and
    // 44.
    const size_t run = std::min(kMaxLiterals, end - start);
    out.push_back(static_cast<char>(run - 1));
    out.append(bytes.substr(start, run));
    start += run;
  }
}

}  // namespace

std::string Compress(std::string_view bytes) {
  std::string out;
  std::vector<int64_t> head(size_t{1} << kHashBits, -1);
  std::vector<int64_t> previous(bytes.size(), -1);
  size_t literalStart = 0;
  size_t at = 0;
  auto insert = [&](size_t place) {
    if (place + kMinCopy > bytes.size()) return;
    const uint32_t hash = HashAt(bytes, place);
    previous[place] = head[hash];
    head[hash] = static_cast<int64_t>(place);
  };
  while (at < bytes.size()) {
    size_t bestLength = 0;
    size_t bestFrom = 0;
    if (at + kMinCopy <= bytes.size()) {
      int64_t candidate = head[HashAt(bytes, at)];
      for (int step = 0; step < kChainSteps && candidate >= 0; ++step) {
        const auto from = static_cast<size_t>(candidate);
        // Chains run from newest to oldest, so every candidate after this one is too far back as
        // well.
        if (at - from > kWindow) break;
        const size_t length = MatchLength(bytes, from, at);
        // Only a longer match replaces the best, so among equal lengths the nearest one wins.
        if (length > bestLength) {
          bestLength = length;
          bestFrom = from;
        }
        candidate = previous[from];
      }
    }
    if (bestLength < kMinCopy) {
      insert(at++);
      continue;
    }
    FlushLiterals(out, bytes, literalStart, at);
    // A copy of 200 bytes gives code 127 and a varint of 69; one of 131 gives code 127 and a
    // varint of 0, which must still be written.
    const size_t code = std::min(bestLength - kMinCopy, kLongCopy);
    out.push_back(static_cast<char>(0x80 | code));
    if (code == kLongCopy) PutVarint(out, bestLength - kMinCopy - kLongCopy);
    PutVarint(out, at - bestFrom);
    // Positions inside the copy are entered too, so that later matches can start there.
    for (size_t i = 0; i < bestLength; ++i) insert(at + i);
    at += bestLength;
    literalStart = at;
  }
  FlushLiterals(out, bytes, literalStart, bytes.size());
  return out;
}

bool Decompress(std::string_view tokens, size_t size, std::string& bytes) {
  bytes.clear();
  bytes.reserve(size);
  while (!tokens.empty()) {
    const auto control = static_cast<uint8_t>(tokens[0]);
    tokens.remove_prefix(1);
    if (control < 0x80) {
      const size_t run = size_t{control} + 1;
      // The output never exceeds `size`, so this subtraction cannot wrap.
      if (run > tokens.size() || run > size - bytes.size()) return false;
      bytes.append(tokens.substr(0, run));
      tokens.remove_prefix(run);
      continue;
    }
    uint64_t length = (control & 0x7F) + kMinCopy;
    uint64_t more = 0;
    // Bounding the extra length here keeps the addition below from overflowing.
    if ((control & 0x7F) == kLongCopy && (!GetVarint(tokens, more) || more > kMaxCopy)) {
      return false;
    }
    length += more;
    uint64_t distance = 0;
    if (!GetVarint(tokens, distance) || distance == 0 || distance > bytes.size() ||
        length > size - bytes.size()) {
      return false;
    }
    const size_t from = bytes.size() - static_cast<size_t>(distance);
    // Goes byte by byte because the source may include bytes this copy has just written: after
    // "ab", distance 2 and length 6 give "abababab".
    for (size_t i = 0; i < length; ++i) bytes.push_back(bytes[from + i]);
  }
  return bytes.size() == size;
}
