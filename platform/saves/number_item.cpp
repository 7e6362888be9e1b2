// Conversion of a whole-number item of the hi-score file.
#include "platform/saves/number_item.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

constexpr int64_t kMagnitudeCap = int64_t{1} << 32;  // beyond any 32-bit value

int32_t Saturate(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// The 99 is above each base used here (2, 8, 10 and 16), so a character that is no digit ends the
// run in LeadingDigits just as a digit too large for the base does.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

// The leading digits of `text` in `base`; the magnitude stops growing once it
// is past 32 bits, so long items cannot overflow.
int64_t LeadingDigits(std::string_view text, int base) {
  int64_t magnitude = 0;
  for (char c : text) {
    const int digit = DigitValue(c);
    if (digit >= base) break;
    // Capping after each digit keeps the sum within 2^32 * 16 + 15, far inside 64 bits. A capped
    // value is still beyond the 32-bit range, so Saturate turns it into the limit.
    magnitude = std::min(magnitude * base + digit, kMagnitudeCap);
  }
  return magnitude;
}

int32_t DecimalItem(std::string_view item) {
  int64_t sign = 1;
  if (!item.empty() && (item[0] == '+' || item[0] == '-')) {
    if (item[0] == '-') sign = -1;
    item.remove_prefix(1);
  }
  // The sign goes on before saturating: the magnitude of -2147483648 is one above the 32-bit
  // maximum and would otherwise be cut short.
  return Saturate(sign * LeadingDigits(item, 10));
}

int BaseOfPrefix(char letter) {
  switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'H':
      return 16;
    case 'O':
      return 8;
    case 'B':
      return 2;
    default:
      return 0;
  }
}

size_t CountDigits(std::string_view text, size_t from) {
  size_t end = from;
  while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
  return end - from;
}

// The longest prefix that reads as a decimal real: sign, digits, point,
// digits, exponent. Empty when it holds no digit.
std::string_view RealPrefix(std::string_view item) {
  size_t end = (!item.empty() && (item[0] == '+' || item[0] == '-')) ? 1 : 0;
  size_t digits = CountDigits(item, end);
  end += digits;
  if (end < item.size() && item[end] == '.') {
    const size_t fraction = CountDigits(item, end + 1);
    digits += fraction;
    end += 1 + fraction;
  }
  if (digits == 0) return {};
  if (end < item.size() && (item[end] == 'e' || item[end] == 'E')) {
    size_t at = end + 1;
    if (at < item.size() && (item[at] == '+' || item[at] == '-')) ++at;
    const size_t exponent = CountDigits(item, at);
    // An exponent mark without digits is left out: "1.5e+" gives "1.5".
    if (exponent > 0) end = at + exponent;
  }
  return item.substr(0, end);
}

int32_t RealItem(std::string_view item) {
  const std::string prefix(RealPrefix(item));
  if (prefix.empty()) return 0;
  // In the default rounding mode halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4. The
  // clamp must precede the cast, which is undefined for a double out of range.
  const double rounded = std::nearbyint(std::strtod(prefix.c_str(), nullptr));
  return static_cast<int32_t>(std::clamp<double>(rounded, std::numeric_limits<int32_t>::min(),
                                                 std::numeric_limits<int32_t>::max()));
}

}  // namespace

int32_t ConvertNumberItem(std::string_view item) {
  if (item.empty()) return 0;
  // The point is looked for first, so "&H1.5" goes to RealItem and gives 0, as no real starts with
  // '&'.
  if (item.find('.') != std::string_view::npos) return RealItem(item);
  if (item.size() >= 2 && item[0] == '&') {
    const int base = BaseOfPrefix(item[1]);
    // "&HFF" gives 255, and "&HFFFFFFFF" saturates to 2147483647 rather than wrapping to -1.
    if (base != 0) return Saturate(LeadingDigits(item.substr(2), base));
  }
  return DecimalItem(item);
}
