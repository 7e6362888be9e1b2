// A small LZ77 for the answer stream, whose ticks repeat one another: tokens
// of literal bytes and of copies of earlier output (which may overlap, so a
// copy one tick back repeats that tick for as long as play stays the same).
//   byte c < 0x80: c + 1 literal bytes follow
//   byte c >= 0x80: copy (c & 0x7F) + 4 bytes from `distance` back, a varint;
//     when c & 0x7F is 0x7F a varint before the distance adds to the length
#pragma once

#include <string>
#include <string_view>

std::string Compress(std::string_view bytes);

// False when the tokens are malformed or would not give exactly `size`
// bytes; never writes more than `size`.
bool Decompress(std::string_view tokens, size_t size, std::string& bytes);
