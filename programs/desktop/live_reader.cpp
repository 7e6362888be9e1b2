/*
 * Turns the address a watcher gives into that of an event stream, then reads the stream and passes
 * it to a LiveFeed. The fetch function pushes raw bytes into the callback in Run, which splits
 * them into events, decodes their Base64 and hands on header, chunks and end. The last event id
 * and the next chunk number outlive each connection, so a dropped stream resumes without repeating
 * chunks. A dropped or unanswered connection is retried; an HTTP refusal or unreadable data ends
 * the reading.
 */
#include "programs/desktop/live_reader.h"

#include <chrono>
#include <regex>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "programs/desktop/event_stream.h"

namespace {

// Tries to take up a dropped stream again, a second apart, before giving up.
constexpr int kReconnections = 10;
constexpr auto kReconnectWait = std::chrono::seconds(1);

}  // namespace

bool LiveEventsUrl(const std::string& given, std::string& events, std::string& reason) {
  reason = "not the address of a live game (SERVER/live/ID, as --stream prints it)";
  std::string_view url = given;
  const size_t query = url.find("?live=");
  std::string_view base, id;
  if (query != url.npos) {
    base = url.substr(0, query);
    id = url.substr(query + 6);
    // Ten of the eleven characters go; the slash left over falls to the loop below.
    if (base.ends_with("/index.html")) base.remove_suffix(10);
  } else {
    if (url.ends_with('/')) url.remove_suffix(1);
    if (url.ends_with("/events")) url.remove_suffix(7);
    const size_t live = url.rfind("/live/");
    if (live == url.npos) return false;
    base = url.substr(0, live);
    id = url.substr(live + 6);
    if (base.ends_with("/api")) base.remove_suffix(4);
  }
  while (base.ends_with('/')) base.remove_suffix(1);
  static const std::regex kBase(R"(https?://[^/?#]+(/[^?#]*)?)");
  static const std::regex kId("[0-9a-fA-F]{1,64}");
  if (!std::regex_match(base.begin(), base.end(), kBase) ||
      !std::regex_match(id.begin(), id.end(), kId)) {
    return false;
  }
  events = std::string(base) + "/api/live/" + std::string(id) + "/events";
  reason.clear();
  return true;
}

// Written out here: the game's own libraries have no base64, and OpenSSL is
// the server's alone.
bool DecodeBase64(const std::string& text, std::string& bytes) {
  static constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  if (text.size() % 4 != 0) return false;
  size_t padding = 0;
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
  std::string out;
  uint32_t bits = 0;
  int held = 0;
  for (size_t i = 0; i < text.size() - padding; ++i) {
    const size_t value = kAlphabet.find(text[i]);
    if (value == std::string_view::npos) return false;
    // Old bits drop off the top unread, since fewer than 8 are held between characters. "TWE=" is
    // 19, 22, 4: it yields "Ma" and leaves two zero bits, while "TWF=" leaves 01 and is refused.
    bits = (bits << 6) | uint32_t(value);
    held += 6;
    if (held >= 8) {
      held -= 8;
      out += char((bits >> held) & 0xff);
    }
  }
  // The padding's bits must be zero, as an encoder writes them.
  if ((bits & ((1u << held) - 1)) != 0) return false;
  bytes = std::move(out);
  return true;
}

// The thread starts here, and thread_ is the last member declared, so all that Run uses is already
// built.
LiveReader::LiveReader(std::string eventsUrl, LiveFeed& feed, StreamGet get)
    : url_(std::move(eventsUrl)), feed_(feed), get_(std::move(get)), thread_([this] { Run(); }) {}

// Run uses the members and the feed until the join, so the feed must outlive the reader.
LiveReader::~LiveReader() {
  stop_ = true;
  feed_.Stop();
  thread_.join();
}

void LiveReader::Run() {
  EventStreamReader reader;
  std::string lastId;     // the last event's id, kept from one connection to the next
  long long nextSeq = 0;  // the chunk expected next: one seen again is dropped
  bool over = false;
  std::string why;
  auto take = [&](std::string_view bytes) {
    std::vector<ServerEvent> events;
    if (!reader.Feed(bytes, events)) why = "the server sends lines longer than any event";
    for (const ServerEvent& event : events) {
      std::string decoded;
      if (event.type == "closed") {
        feed_.Closed(event.data.empty() ? "the game was closed"
                                        : "the game was closed: " + event.data);
        over = true;
      } else if (!DecodeBase64(event.data, decoded)) {
        // Decoding comes before the type is looked at, so an event of an unknown type must decode
        // too.
        why = "the server sent an event that cannot be read";
      } else if (event.type == "header") {
        feed_.Header(std::move(decoded));
      } else if (event.type == "chunk") {
        // After chunks 0 to 4, nextSeq is 5, and a "4" sent again is skipped.
        if (event.id != std::to_string(nextSeq)) continue;  // one seen before
        ++nextSeq;
        feed_.Chunk(std::move(decoded));
      } else if (event.type == "end") {
        feed_.End(std::move(decoded));
        over = true;
        return false;
      }
      if (over || !why.empty()) return false;
    }
    return why.empty();
  };
  for (int tries = 0; tries <= kReconnections && !stop_ && !over && why.empty(); ++tries) {
    std::vector<std::string> headers = {"Accept: text/event-stream"};
    if (!lastId.empty()) headers.push_back("Last-Event-ID: " + lastId);
    reader = EventStreamReader();  // a line cut by the drop is not read
    const HttpAnswer answer = get_(url_, headers, take, stop_);
    // The fresh parser has no id until an event brings one; the older id then stays.
    if (!reader.lastId().empty()) lastId = reader.lastId();
    if (answer.status != 0 && answer.status != 200) {
      why = "the server answered HTTP " + std::to_string(answer.status);
    } else if (answer.status == 200) {
      tries = 0;  // it answered: the next drop may be taken up again as often
    }
    if (!over && why.empty() && !stop_) std::this_thread::sleep_for(kReconnectWait);
  }
  if (!over) feed_.Closed(why.empty() ? "the server cannot be reached at " + url_ : why);
}
