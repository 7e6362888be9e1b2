/*
 * Turns bytes into events one byte at a time, keeping the unfinished line and event in members, so
 * input may be cut anywhere between calls. Feed gathers a line and hands it to Line, which fills
 * in the fields until a blank line completes the event. Once broken, a reader stays so.
 */
#include "programs/desktop/event_stream.h"

bool EventStreamReader::Feed(std::string_view bytes, std::vector<ServerEvent>& events) {
  for (const char c : bytes) {
    if (broken_) return false;
    // A CRLF may be split between two calls; its LF taken as a blank line would end the event
    // early.
    if (afterCr_ && c == '\n') {
      afterCr_ = false;
      continue;
    }
    afterCr_ = c == '\r';
    if (c == '\r' || c == '\n') {
      Line(line_, events);
      line_.clear();
    } else if (line_.size() < kMaxEventLineBytes) {
      line_ += c;
    } else {
      broken_ = true;
    }
  }
  return !broken_;
}

void EventStreamReader::Line(std::string_view line, std::vector<ServerEvent>& events) {
  if (line.empty()) {
    lastId_ = id_;
    // hasData_ tells an empty "data:" line, which still makes an event, from no data line at all.
    if (hasData_) events.push_back({type_.empty() ? "message" : type_, id_, data_});
    type_.clear();
    data_.clear();
    hasData_ = false;
    return;
  }
  if (line.front() == ':') return;
  const size_t colon = line.find(':');
  const std::string_view field = line.substr(0, colon);
  std::string_view value = colon == line.npos ? std::string_view() : line.substr(colon + 1);
  if (value.starts_with(' ')) value.remove_prefix(1);
  if (field == "event") {
    type_ = value;
  } else if (field == "data") {
    if (hasData_) data_ += '\n';
    data_ += value;
    hasData_ = true;
  } else if (field == "id" && value.find('\0') == value.npos) {
    id_ = value;
  }
}
