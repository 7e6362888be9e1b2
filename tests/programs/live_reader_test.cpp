// The watching side's reading of a live game, without a network: the event
// stream read however its bytes are cut, the addresses a watcher may give,
// and a dropped stream taken up again where it broke, each chunk fed once.
#include "programs/desktop/live_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "programs/desktop/event_stream.h"

namespace {

// How long a look at the feed waits before it asks again.
constexpr std::chrono::milliseconds kPatience{100};

TEST(LiveReaderTest, EventsReadTheSameHoweverTheBytesAreCut) {
  // One stream mixes the three line ends an event stream may use: CRLF, LF and a lone CR. It also
  // holds a comment line, a field with no colon (`data`, read as empty), an unknown field, and a
  // last event with no blank line after it, which must not be delivered.
  const std::string stream =
      ": a comment\r\nevent: header\r\ndata: UU5LUw==\r\n\r\n"
      "event: chunk\nid: 0\ndata:AAEC\n\n"
      "id: 1\rdata: one\rdata:  two\r\r"
      "event: end\ndata\nignored: x\n\n"
      "data: unfinished";
  // The id carries over from event to event: the last one sent none and still has "1". An event
  // without a type is a "message", its data lines are joined with a newline, and one space after
  // the colon is dropped, so two spaces leave " two".
  const std::vector<ServerEvent> expected = {
      {"header", "", "UU5LUw=="},
      {"chunk", "0", "AAEC"},
      {"message", "1", "one\n two"},
      {"end", "1", ""},
  };
  // Pieces of one byte part every CR from its LF, so the reader has to remember a CR across calls
  // or it would see an extra blank line and end the event early.
  for (const size_t piece : {stream.size(), size_t{1}, size_t{2}, size_t{7}}) {
    EventStreamReader reader;
    std::vector<ServerEvent> events;
    for (size_t at = 0; at < stream.size(); at += piece) {
      EXPECT_TRUE(reader.Feed(std::string_view(stream).substr(at, piece), events));
    }
    ASSERT_EQ(events.size(), expected.size()) << "pieces of " << piece;
    for (size_t i = 0; i < events.size(); ++i) {
      EXPECT_EQ(events[i].type, expected[i].type) << i << " in pieces of " << piece;
      EXPECT_EQ(events[i].id, expected[i].id) << i << " in pieces of " << piece;
      EXPECT_EQ(events[i].data, expected[i].data) << i << " in pieces of " << piece;
    }
    EXPECT_EQ(reader.lastId(), "1");
  }
  // A line that never ends is refused once it passes the limit, here by one byte.
  EventStreamReader endless;
  std::vector<ServerEvent> events;
  EXPECT_FALSE(endless.Feed(std::string(kMaxEventLineBytes + 1, 'x'), events));
}

TEST(LiveReaderTest, AWatcherMayGiveTheGamesAddressInAnyOfItsForms) {
  const std::string id = "0123456789abcdef0123456789abcdef";
  const struct {
    std::string given;
    std::string events;  // "" when refused
  } cases[] = {
      {"http://h:8080/live/" + id, "http://h:8080/api/live/" + id + "/events"},
      {"https://h/quenk/live/" + id + "/", "https://h/quenk/api/live/" + id + "/events"},
      {"http://h/?live=" + id, "http://h/api/live/" + id + "/events"},
      {"http://h/index.html?live=" + id, "http://h/api/live/" + id + "/events"},
      {"http://h/api/live/" + id + "/events", "http://h/api/live/" + id + "/events"},
      {"http://h/live/", ""},
      {"http://h/live/" + id + "x", ""},
      {"ftp://h/live/" + id, ""},
      {"h/live/" + id, ""},
      {"http://h/live/../../etc", ""},
  };
  for (const auto& c : cases) {
    std::string events, reason;
    EXPECT_EQ(LiveEventsUrl(c.given, events, reason), !c.events.empty()) << c.given;
    EXPECT_EQ(events, c.events) << c.given;
    // A reason is given exactly when the address is refused.
    EXPECT_EQ(reason.empty(), !c.events.empty()) << c.given;
  }
}

TEST(LiveReaderTest, Base64DecodesWithAndWithoutPaddingAndRefusesTheRest) {
  const struct {
    const char* text;
    bool read;
    // Built with a length, since a zero byte would end a plain C string.
    std::string bytes;
  } cases[] = {
      {"", true, ""},
      {"UU5LUw==", true, "QNKS"},
      {"AAEC", true, std::string("\0\1\2", 3)},
      {"AAE=", true, std::string("\0\1", 2)},
      {"AAE", false, ""},
      {"AA*C", false, ""},
  };
  for (const auto& c : cases) {
    std::string bytes;
    EXPECT_EQ(DecodeBase64(c.text, bytes), c.read) << c.text;
    // After a refusal the contents of `bytes` are left unchecked.
    if (c.read) {
      EXPECT_EQ(bytes, c.bytes) << c.text;
    }
  }
}

// A stand-in for the server's event stream: the n-th connection gets the
// n-th script (then the connection drops), and what it was asked with is kept.
struct ScriptedStream {
  std::vector<std::string> scripts;
  std::vector<std::vector<std::string>> asked;

  StreamGet Get() {
    // The function holds a pointer to this object, so the stream must outlive the reader that
    // calls it.
    return [this](const std::string&, const std::vector<std::string>& headers,
                  const TakeBytes& take, const std::atomic<bool>&) -> HttpAnswer {
      // Counted before the headers are added, so the first connection gets `scripts[0]`.
      const size_t n = asked.size();
      asked.push_back(headers);
      if (n >= scripts.size()) return {0, "", "refused"};
      take(scripts[n]);
      return {200, "", ""};
    };
  }
};

TEST(LiveReaderTest, ADroppedStreamIsTakenUpWhereItBrokeEachChunkOnce) {
  ScriptedStream server;
  // The first script breaks off inside chunk 1, after its id but before its blank line. That id
  // must not count yet, so the second connection asks from 0 and gets chunk 1 whole. Chunk 3
  // follows the end and must add nothing to "abc".
  server.scripts = {
      "event: header\ndata: UU5LUw==\n\nevent: chunk\nid: 0\ndata: YQ==\n\nevent: chunk\nid: 1\nda",
      // The server starts again after the last id it was told; one it sends
      // twice is fed once.
      "event: chunk\nid: 0\ndata: YQ==\n\nevent: chunk\nid: 1\ndata: Yg==\n\n",
      "event: chunk\nid: 2\ndata: Yw==\n\nevent: end\ndata: ZW5k\n\nevent: chunk\nid: 3\ndata: "
      "eA==\n\n",
  };
  // Declared outside the block because the reader refers to it, and so has to be destroyed first.
  LiveFeed feed;
  std::string header, answers, end, why;
  {
    LiveReader reader("http://h/api/live/ab/events", feed, server.Get());
    // NotYet means only that the patience ran out, so the wait is repeated.
    while (feed.WaitHeader(header, why, kPatience) == LiveAnswers::NotYet) {
    }
    size_t waiting = 0;
    while (feed.NextChunk(answers, waiting, kPatience) != LiveAnswers::Over) {
    }
    end = feed.TakeEnd(why).value_or("");
  }
  EXPECT_EQ(header, "QNKS");
  EXPECT_EQ(answers, "abc");
  EXPECT_EQ(end, "end");
  // Three connections for three scripts: after the end event the reader does not connect again.
  ASSERT_EQ(server.asked.size(), 3u);
  EXPECT_EQ(server.asked[0].size(), 1u);  // no id yet
  EXPECT_EQ(server.asked[1].back(), "Last-Event-ID: 0");
  EXPECT_EQ(server.asked[2].back(), "Last-Event-ID: 1");
}

TEST(LiveReaderTest, AStreamClosedOrUnreachableSaysWhy) {
  const struct {
    std::vector<std::string> scripts;
    const char* why;
  } cases[] = {
      {{"event: header\ndata: UU5LUw==\n\nevent: closed\ndata: replaced by a newer game\n\n"},
       "the game was closed: replaced by a newer game"},
      {{"event: chunk\nid: 0\ndata: **\n\n"}, "cannot be read"},
  };
  for (const auto& c : cases) {
    ScriptedStream server;
    server.scripts = c.scripts;
    LiveFeed feed;
    std::string why;
    {
      LiveReader reader("http://h/api/live/ab/events", feed, server.Get());
      std::string header, answers;
      size_t waiting = 0;
      while (feed.WaitHeader(header, why, kPatience) == LiveAnswers::NotYet) {
      }
      while (feed.NextChunk(answers, waiting, kPatience) != LiveAnswers::Over) {
      }
      // Without an end event there is nothing to take, and `why` tells the reason instead.
      EXPECT_FALSE(feed.TakeEnd(why));
    }
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
}

}  // namespace
