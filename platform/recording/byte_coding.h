// Little-endian numbers and LEB128 varints, written to a string and read
// back from a view that only ever shrinks (a read past the end fails). A
// varint reads only in its shortest form, the one written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

void PutVarint(std::string& out, uint64_t value);
void PutSignedVarint(std::string& out, int64_t value);  // zigzag
void PutFixed(std::string& out, uint64_t value, int bytes);
void PutText(std::string& out, std::string_view text);  // length, then bytes

bool GetVarint(std::string_view& in, uint64_t& value);
bool GetSignedVarint(std::string_view& in, int64_t& value);
bool GetFixed(std::string_view& in, uint64_t& value, int bytes);
bool GetText(std::string_view& in, size_t maxBytes, std::string& text);

// FNV-1a, 64 bits.
uint64_t Fnv64(std::string_view bytes);
