// Code page 437, the IBM PC's character set, and its Unicode equivalents.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The Unicode code point shown by each of the 256 code-page-437 glyphs.
char32_t UnicodeOfGlyph(uint8_t glyph);

// The code-page-437 glyph of a Unicode code point, or -1 when it has none.
int GlyphOfUnicode(char32_t codePoint);

// Decodes UTF-8 text into code page 437, dropping characters it lacks.
std::string CodePage437FromUtf8(std::string_view utf8);

// The one code point of UTF-8 text, or 0 when it holds none or more than one.
char32_t OnlyCodePoint(std::string_view utf8);

// Appends the UTF-8 encoding of a code point.
void AppendUtf8(std::string& out, char32_t codePoint);
