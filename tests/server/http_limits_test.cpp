// The HTTP layer against clients that misbehave: slow senders, idle
// connections, header floods, two lengths, other methods. Served in this
// process (LocalServer) and spoken to over bare sockets.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "tests/server/fake_verifier.h"
#include "tests/server/local_server.h"
#include "tests/server/raw_connection.h"

namespace {

using namespace std::chrono_literals;

// Hang guards, not budgets: a healthy server answers in milliseconds.
constexpr auto kAnswerWithin = 10s;
// Far below the 150 seconds a slow client would need for its whole request, yet longer than the
// pause before the honest request is sent.
constexpr auto kShortDeadline = 2s;  // the tests' request deadline

// Changes the deadline alone; the other limits keep their defaults.
HttpLimits ShortDeadline() {
  HttpLimits limits;
  limits.requestDeadline = kShortDeadline;
  return limits;
}

// The extra text goes in before the blank line that ends the header, so it must consist of whole
// lines, each with its own line ending.
std::string Get(const std::string& path, const std::string& extra = "") {
  return "GET " + path + " HTTP/1.1\r\nHost: test\r\n" + extra + "\r\n";
}

// 8 clients sending a header byte every second, and 96 idle keep-alive
// connections: an honest request is still answered, the idle ones still
// serve, and the slow ones are cut off by the deadline for the whole header.
TEST(HttpLimitsTest, SlowAndIdleClientsNeitherStopHonestOnesNorHoldForever) {
  LocalServer server(FakeVerify, kFakeGameVersion, ShortDeadline());
  std::vector<std::unique_ptr<RawConnection>> idle;
  // Each connection gets one full answer first, so it is idle between two requests and not stuck
  // in the middle of one.
  for (int i = 0; i < 96; ++i) {
    idle.push_back(std::make_unique<RawConnection>(server.port()));
    ASSERT_TRUE(idle.back()->Send(Get("/api/health")));
    ASSERT_TRUE(idle.back()->Read(kAnswerWithin)) << "idle connection " << i;
  }
  // Atomic because eight threads add to it.
  std::atomic<int> cutOff{0};
  std::vector<std::thread> slow;
  for (int i = 0; i < 8; ++i)
    slow.emplace_back([&] {
      RawConnection connection(server.port());
      // The request comes to 150 bytes, one a second. No single gap is long, so only a limit on
      // the header as a whole can end it.
      const std::string request = Get("/api/health", "X-Slow: " + std::string(100, 'z') + "\r\n");
      for (char c : request) {
        // A failed send means the connection is gone, so the rest of the request is pointless.
        if (!connection.Send(std::string_view(&c, 1))) break;
        std::this_thread::sleep_for(1s);
      }
      cutOff += connection.ClosedWithin(kAnswerWithin) ? 1 : 0;
    });
  // By now each slow client should have sent its first byte and be asleep before the second, still
  // well inside the 2 second deadline.
  std::this_thread::sleep_for(500ms);  // all of them holding
  server.client().set_read_timeout(std::chrono::seconds(kAnswerWithin).count());
  const auto honest = server.client().Get("/api/board");
  ASSERT_TRUE(honest) << "no answer while slow and idle clients hold connections";
  EXPECT_EQ(honest->status, 200);
  // Uses the same sockets again, so an idle connection dropped in the meantime shows up as a
  // missing answer.
  for (auto& connection : idle) {
    ASSERT_TRUE(connection->Send(Get("/api/days")));
    const auto again = connection->Read(kAnswerWithin);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200);
  }
  // The count is complete only after the joins, and the threads use the server and the counter by
  // reference.
  for (auto& thread : slow) thread.join();
  EXPECT_EQ(cutOff, 8) << "a slow client kept its connection past the request deadline";
}

TEST(HttpLimitsTest, AnIdleConnectionIsClosedAfterTheIdleLimit) {
  HttpLimits limits;
  limits.idleLimit = 1s;
  LocalServer server(FakeVerify, kFakeGameVersion, limits);
  RawConnection connection(server.port());
  // The answered request comes first, so the wait that follows is idle time after an answer.
  // Closing is awaited for 10 seconds against a limit of 1.
  ASSERT_TRUE(connection.Send(Get("/api/health")));
  ASSERT_TRUE(connection.Read(kAnswerWithin));
  EXPECT_TRUE(connection.ClosedWithin(kAnswerWithin));
}

TEST(HttpLimitsTest, AHeaderFloodIsRefusedEarly) {
  LocalServer server(FakeVerify, kFakeGameVersion);
  RawConnection connection(server.port());
  // No blank line ends this header, so an answer can only come from a server that gives up before
  // the request is complete.
  ASSERT_TRUE(connection.Send("GET /api/health HTTP/1.1\r\nHost: test\r\n"));
  const std::string line = "X-Fill: " + std::string(8000, 'a') + "\r\n";
  // Each line is 8010 bytes, so the cap of 200 << 20, or 209715200 bytes, allows about 26000 lines
  // before the test gives up.
  const auto answer = connection.FloodUntilAnswered(line, 200 << 20, kAnswerWithin);
  ASSERT_TRUE(answer) << "no answer to 200 MB of headers";
  EXPECT_EQ(answer->status, 431);
  EXPECT_TRUE(connection.ClosedWithin(kAnswerWithin));
}

TEST(HttpLimitsTest, MalformedOrAmbiguousRequestsAreRefused) {
  LocalServer server(FakeVerify, kFakeGameVersion);
  std::string manyFields;
  // These fields take less than 2400 bytes together, so it is their number that is tried here and
  // not their size.
  for (int i = 0; i < 150; ++i) manyFields += "X-Field-" + std::to_string(i) + ": 1\r\n";
  const std::string post = "POST /api/runs?name=Ann HTTP/1.1\r\nHost: test\r\n";
  const std::string body = FakeRecording(5);
  // The length is correct for the body, so a case that repeats it is wrong only in the repetition,
  // even though both values agree.
  const std::string length = "Content-Length: " + std::to_string(body.size()) + "\r\n";
  struct Case {
    const char* what;
    std::string request;
    int status;
    const char* allow;  // the Allow header a 405 carries
  } cases[] = {
      {"two lengths", post + length + length + "\r\n" + body, 400, ""},
      {"a list of lengths", post + "Content-Length: 5, 5\r\n\r\nhello", 400, ""},
      {"length and chunks", post + length + "Transfer-Encoding: chunked\r\n\r\n" + body, 400, ""},
      {"chunks and length", post + "Transfer-Encoding: chunked\r\n" + length + "\r\n" + body, 400,
       ""},
      {"150 header fields", Get("/api/health", manyFields), 431, ""},
      {"a body past the limit", post + "Content-Length: 99999999\r\n\r\n", 413, ""},
      {"DELETE on the table", "DELETE /api/board HTTP/1.1\r\nHost: test\r\n\r\n", 405, "GET, HEAD"},
      {"PUT on submissions", "PUT /api/runs HTTP/1.1\r\nHost: test\r\n\r\n", 405, "POST"},
      {"GET on submissions", Get("/api/runs"), 405, "POST"},
      {"OPTIONS on a page", "OPTIONS /index.html HTTP/1.1\r\nHost: test\r\n\r\n", 405, "GET, HEAD"},
      {"not HTTP", "HELLO\r\n\r\n", 400, ""},
  };
  for (const Case& c : cases) {
    // A new connection for each case keeps unread bytes of one refused request from being taken
    // for the start of the next.
    RawConnection connection(server.port());
    ASSERT_TRUE(connection.Send(c.request)) << c.what;
    const auto answer = connection.Read(kAnswerWithin);
    ASSERT_TRUE(answer) << c.what;
    EXPECT_EQ(answer->status, c.status) << c.what;
    EXPECT_EQ(answer->Header("Allow"), c.allow) << c.what;
  }
  // Several of the refused posts carried a complete recording, so a server that answered 400 but
  // still processed the body would show a row here.
  EXPECT_EQ(server.store().Board("", 10, 0).size(), 0u) << "a refused request stored a run";
}

// HEAD gives GET's headers and length without the body: the next answer on
// the connection starts right after them.
TEST(HttpLimitsTest, HeadIsAnsweredLikeGetWithoutTheBody) {
  LocalServer server(FakeVerify, kFakeGameVersion);
  for (const char* path : {"/api/board", "/scores/", "/api/nothing"}) {
    RawConnection connection(server.port());
    // Both requests go out in one send, so the server has the GET at hand while it answers the
    // HEAD.
    ASSERT_TRUE(connection.Send("HEAD " + std::string(path) + " HTTP/1.1\r\nHost: test\r\n\r\n" +
                                Get(path)));
    // The flag marks an answer whose Content-Length is not followed by that many bytes.
    const auto head = connection.Read(kAnswerWithin, true);
    const auto get = connection.Read(kAnswerWithin);
    ASSERT_TRUE(head && get) << path;
    EXPECT_EQ(head->status, get->status) << path;
    EXPECT_EQ(head->Header("Content-Type"), get->Header("Content-Type")) << path;
    // Compared with the bytes GET really delivered, not with what its header claims.
    EXPECT_EQ(head->Header("Content-Length"), std::to_string(get->body.size())) << path;
    // With an empty body, a HEAD that wrongly sent the body would look the same.
    EXPECT_FALSE(get->body.empty()) << path;
  }
}

TEST(HttpLimitsTest, ConnectionsPerAddressAreLimited) {
  HttpLimits limits;
  limits.maxConnectionsPerAddress = 4;
  LocalServer server(FakeVerify, kFakeGameVersion, limits);
  std::vector<std::unique_ptr<RawConnection>> held;
  // Reading an answer on each connection makes sure the server has taken it in before the fifth
  // arrives.
  for (int i = 0; i < 4; ++i) {
    held.push_back(std::make_unique<RawConnection>(server.port()));
    ASSERT_TRUE(held.back()->Send(Get("/api/health")));
    ASSERT_TRUE(held.back()->Read(kAnswerWithin));
  }
  RawConnection fifth(server.port());
  // Nothing was sent on this connection, so the refusal must come on connecting, without waiting
  // for a request.
  const auto refused = fifth.Read(kAnswerWithin);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 503);
  held.pop_back();
  // The place is given back once the server has seen the close.
  const auto until = std::chrono::steady_clock::now() + kAnswerWithin;
  // Lives outside the loop so that the checks below see the last answer received.
  std::optional<RawAnswer> answer;
  while (std::chrono::steady_clock::now() < until) {
    // Each try has its own connection, which goes out of scope before the next one, so failed
    // tries do not pile up against the limit of 4.
    RawConnection again(server.port());
    if (again.Send(Get("/api/health")) && (answer = again.Read(kAnswerWithin)) &&
        answer->status == 200)
      break;
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(answer);
  // The loop can also end by running out of time with a 503 as the last answer, so the status is
  // checked again.
  EXPECT_EQ(answer->status, 200);
}

}  // namespace
