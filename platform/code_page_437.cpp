/*
 * Translates between the PC's 256 glyph numbers and Unicode, and between Unicode and UTF-8.
 * UnicodeOfGlyph holds the mapping and GlyphOfUnicode searches its answers, so the tables serve
 * both directions and cannot disagree. Text conversion decodes one code point at a time and looks
 * each one up.
 */
#include "platform/code_page_437.h"

#include <array>

namespace {

// Glyph 0 is shown as a blank; 1-31 and 127 are the PC's picture glyphs.
constexpr std::array<char32_t, 32> kLowGlyphs = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

constexpr char32_t kHouse = 0x2302;  // glyph 127

// Indexed by glyph - 128, so the order of the entries is the mapping: U+00E9 stands third and is
// glyph 130.
constexpr std::array<char32_t, 128> kHighGlyphs = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

}  // namespace

char32_t UnicodeOfGlyph(uint8_t glyph) {
  if (glyph < kLowGlyphs.size()) return kLowGlyphs[glyph];
  if (glyph == 127) return kHouse;
  if (glyph < 128) return glyph;
  return kHighGlyphs[glyph - 128];
}

int GlyphOfUnicode(char32_t codePoint) {
  // Printable ASCII is its own glyph number. The search starts at 1, so 0 is never returned, and
  // control codes such as line feed find nothing, because glyphs 1 to 31 map to pictures.
  if (codePoint >= 32 && codePoint < 127) return static_cast<int>(codePoint);
  for (int glyph = 1; glyph < 256; ++glyph) {
    if (UnicodeOfGlyph(static_cast<uint8_t>(glyph)) == codePoint) return glyph;
  }
  return -1;
}

namespace {

// Reads one code point starting at `i`; malformed bytes give U+FFFD.
char32_t NextCodePoint(std::string_view utf8, size_t& i) {
  const auto lead = static_cast<unsigned char>(utf8[i++]);
  // The lead byte tells how many bytes follow, and the mask 0x3F >> extra strips its length bits.
  // E2 99 A5 has two more: the value goes from 0x02 to 0x99 to 0x2665.
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  if (lead >= 0x80 && extra == 0) return 0xFFFD;
  char32_t codePoint = extra == 0 ? lead : lead & (0x3F >> extra);
  for (; extra > 0; --extra) {
    if (i >= utf8.size()) return 0xFFFD;
    const auto next = static_cast<unsigned char>(utf8[i]);
    // `i` stays on the byte that broke the sequence, so it is read again as a lead byte and a good
    // character after a cut-off one survives.
    if ((next & 0xC0) != 0x80) return 0xFFFD;
    codePoint = (codePoint << 6) | (next & 0x3F);
    ++i;
  }
  return codePoint;
}

}  // namespace

std::string CodePage437FromUtf8(std::string_view utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const int glyph = GlyphOfUnicode(NextCodePoint(utf8, i));
    // Malformed input arrives as U+FFFD, which has no glyph, and is dropped here as well.
    if (glyph > 0) out.push_back(static_cast<char>(glyph));
  }
  return out;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    // Each following byte carries six bits under the mark 0x80, so U+00E9 becomes C3 A9.
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

char32_t OnlyCodePoint(std::string_view utf8) {
  if (utf8.empty()) return 0;
  size_t i = 0;
  const char32_t codePoint = NextCodePoint(utf8, i);
  // Bytes left over mean more than one code point. A lone malformed byte gives U+FFFD, not 0.
  return i == utf8.size() ? codePoint : 0;
}
