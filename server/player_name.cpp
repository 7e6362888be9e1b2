#include "server/player_name.h"

#include <cstdint>

namespace {

// Decodes one UTF-8 character at `at`, or returns false for a malformed,
// overlong or surrogate sequence.
bool NextCodePoint(std::string_view text, size_t& at, char32_t& out) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t first = byte(at);
  size_t extra = 0;
  char32_t min = 0;
  if (first < 0x80) {
    out = first;
  } else if ((first & 0xE0) == 0xC0) {
    out = first & 0x1F, extra = 1, min = 0x80;
  } else if ((first & 0xF0) == 0xE0) {
    out = first & 0x0F, extra = 2, min = 0x800;
  } else if ((first & 0xF8) == 0xF0) {
    out = first & 0x07, extra = 3, min = 0x10000;
  } else {
    return false;
  }
  if (at + extra >= text.size()) return false;
  for (size_t i = 1; i <= extra; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return false;
    out = (out << 6) | (byte(at + i) & 0x3F);
  }
  at += extra + 1;
  return out >= min && out <= 0x10FFFF && !(out >= 0xD800 && out <= 0xDFFF);
}

bool IsControl(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

// Characters that reorder or hide text: a name must read as it is.
bool IsFormatting(char32_t c) {
  return (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF;
}

bool IsMarkup(char32_t c) {
  return c == '<' || c == '>' || c == '&' || c == '"' || c == '\'' || c == '`';
}

}  // namespace

std::string NameProblem(std::string_view name) {
  if (name.find_first_not_of(' ') == std::string_view::npos) return "the name is empty";
  if (name.front() == ' ' || name.back() == ' ') return "the name starts or ends with a space";
  size_t count = 0;
  for (size_t at = 0; at < name.size();) {
    char32_t c = 0;
    if (!NextCodePoint(name, at, c)) return "the name is not UTF-8 text";
    if (IsControl(c) || IsFormatting(c)) return "the name holds a control character";
    if (IsMarkup(c)) return "the name holds markup characters (< > & \" ' `)";
    if (++count > kMaxNameCharacters) return "the name is longer than 24 characters";
  }
  return "";
}
