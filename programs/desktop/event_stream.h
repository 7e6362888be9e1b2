// Server-sent events (text/event-stream) read as they arrive: lines ending
// in LF, CRLF or CR; "field: value" lines (one space after the colon
// dropped); "data" lines joined with LF; a blank line ends an event; lines
// beginning with ':' are comments; an event without "event" is a "message".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct ServerEvent {
  std::string type;  // "event"
  std::string id;    // "id", or the last one given before
  std::string data;
};

// A line longer than this ends the reading: no event is that long.
inline constexpr size_t kMaxEventLineBytes = 256 * 1024;

class EventStreamReader {
 public:
  // The events the bytes complete, in order. False once a line has grown
  // past kMaxEventLineBytes (the reader reads nothing more).
  bool Feed(std::string_view bytes, std::vector<ServerEvent>& events);

  // The id of the last event read whole, for a reconnection's Last-Event-ID.
  const std::string& lastId() const { return lastId_; }

 private:
  void Line(std::string_view line, std::vector<ServerEvent>& events);

  std::string line_;
  bool afterCr_ = false;  // the last byte was a CR: an LF next belongs to it
  bool broken_ = false;
  std::string type_;
  std::string data_;
  bool hasData_ = false;
  std::string id_;  // the id given so far, the event's once it is whole
  std::string lastId_;
};
