/*
 * Converts a replay to and from text, and hashes the screen into the kind of number its frames
 * carry. The text is a fixed first line, the clock origin, then a line for each event and each
 * frame, made of a word and blank-separated fields. FormatEvent and ParseLine share those words,
 * so a new kind of event has to be added to both.
 */
#include "platform/headless/replay.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/backend.h"

namespace {

// Compared as a whole line, so changing this text makes replays saved before the change
// unreadable.
constexpr std::string_view kHeader = "quenk replay 1";

std::string Hex(std::string_view bytes) {
  std::string hex;
  for (const char byte : bytes) {
    char pair[3];
    // Hex keeps blanks and control bytes out of the fields. Without the cast, where char is
    // signed, byte 80 would expand to ffffff80 and be cut to ff.
    std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(byte));
    hex += pair;
  }
  return hex;
}

bool Unhex(const std::string& hex, std::string& bytes) {
  // Takes whole pairs and at least one of them: "0d" gives byte 13, "0d4" is refused.
  if (hex.empty() || hex.size() % 2 != 0) return false;
  bytes.clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    unsigned value = 0;
    if (std::sscanf(hex.c_str() + i, "%2x", &value) != 1) return false;
    bytes.push_back(static_cast<char>(value));
  }
  return true;
}

std::string FormatEvent(const ReplayEvent& event) {
  const std::string at = std::to_string(event.ms);
  switch (event.kind) {
    case ReplayEvent::Kind::Hold:
      return "hold " + at + " " + std::to_string(event.scanCode);
    case ReplayEvent::Kind::Release:
      return "release " + at + " " + std::to_string(event.scanCode);
    case ReplayEvent::Kind::Type:
      return "type " + at + " " + Hex(event.key);
    case ReplayEvent::Kind::Focus:
      return "focus " + at;
    case ReplayEvent::Kind::Blur:
      return "blur " + at;
  }
  return {};
}

// Reads one line's word and fields into the replay; false when malformed.
bool ParseLine(std::istringstream& line, const std::string& word, Replay& replay) {
  int64_t ms = 0;
  if (!(line >> ms) || ms < 0) return false;
  // Starts as Focus, so that word needs no branch of its own and the last branch is left to refuse
  // unknown words.
  ReplayEvent event{ms, ReplayEvent::Kind::Focus, 0, {}};
  if (word == "hold" || word == "release") {
    event.kind = word == "hold" ? ReplayEvent::Kind::Hold : ReplayEvent::Kind::Release;
    if (!(line >> event.scanCode)) return false;
  } else if (word == "type") {
    std::string hex;
    event.kind = ReplayEvent::Kind::Type;
    if (!(line >> hex) || !Unhex(hex, event.key)) return false;
  } else if (word == "blur") {
    event.kind = ReplayEvent::Kind::Blur;
  } else if (word == "frame") {
    std::string hex;
    if (!(line >> hex)) return false;
    char* end = nullptr;
    const uint64_t hash = std::strtoull(hex.c_str(), &end, 16);
    // Parsing stops at the first character that is not a hex digit, so anything but the end of the
    // string there means a bad hash.
    if (*end != '\0') return false;
    replay.frames.push_back({ms, hash});
    return true;
  } else if (word != "focus") {
    return false;
  }
  replay.events.push_back(std::move(event));
  return true;
}

}  // namespace

std::string FormatReplay(const Replay& replay) {
  std::ostringstream out;
  out << kHeader << "\n";
  char origin[64];
  // Seventeen significant digits bring back exactly the same double. The game seeds its random
  // source from the origin, so a rounded one could play other stages.
  std::snprintf(origin, sizeof origin, "origin %.17g\n", replay.clockOrigin);
  out << origin;
  for (const ReplayEvent& event : replay.events) out << FormatEvent(event) << "\n";
  for (const ReplayFrame& frame : replay.frames) {
    char line[64];
    std::snprintf(line, sizeof line, "frame %" PRId64 " %016" PRIx64 "\n", frame.ms,
                  frame.screenHash);
    out << line;
  }
  return out.str();
}

bool ParseReplay(std::string_view text, Replay& replay, std::string& error) {
  // Cleared first, so nothing of an earlier replay remains; after a failure it may be partly
  // filled.
  replay = Replay{};
  std::istringstream in{std::string(text)};
  std::string line;
  if (!std::getline(in, line) || line != kHeader) {
    error = "not a replay: the first line is not \"" + std::string(kHeader) + "\"";
    return false;
  }
  for (int number = 2; std::getline(in, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string word;
    fields >> word;
    const bool ok = word == "origin" ? static_cast<bool>(fields >> replay.clockOrigin)
                                     : ParseLine(fields, word, replay);
    if (!ok) {
      error = "line " + std::to_string(number) + ": cannot read \"" + line + "\"";
      return false;
    }
  }
  return true;
}

uint64_t ScreenHash() {
  constexpr uint64_t kOffset = 14695981039346656037ull;
  constexpr uint64_t kPrime = 1099511628211ull;
  std::lock_guard guard(Core().lock);
  // This is 64-bit FNV-1a over 3600 bytes, three for each cell, row by row; the product is meant
  // to wrap. Changing the order of cells or fields would change the hashes and no longer match
  // recorded frames. The print position and the colours in force are left out.
  uint64_t hash = kOffset;
  for (const auto& row : Core().screen.cells) {
    for (const Cell& cell : row) {
      for (const uint8_t byte : {cell.glyph, cell.foreground, cell.background}) {
        hash = (hash ^ byte) * kPrime;
      }
    }
  }
  return hash;
}
