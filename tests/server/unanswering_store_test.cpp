// A database that does not answer never hangs the server: start-up says so
// within the connect time-out, and a database stopped mid-run (SIGSTOP)
// turns requests into 503 within the statement time-out.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdio>

#include "tests/server/server_process.h"
#include "tests/server/store_location.h"
#include "tests/server/test_postgres.h"

namespace {

// Hang guards, not budgets: the server's time-outs are 5 s.
constexpr int kStartUpGuardSeconds = 20;
constexpr time_t kAnswerGuardSeconds = 15;

// A loopback address that takes connections (the kernel completes them)
// and never says a word.
class SilentListener {
 public:
  // Nothing here calls accept: the kernel finishes the handshake for connections in the backlog,
  // so a client connects and then waits for a reply that never comes.
  SilentListener() : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The port in the address is still 0, so bind lets the kernel pick a free one and getsockname
    // reads back which. A failure in any of the three steps leaves port() at -1, which the test
    // checks before using it.
    if (bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(fd_, 16) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      port_ = -1;
    else
      port_ = ntohs(address.sin_port);
  }
  ~SilentListener() { close(fd_); }
  int port() const { return port_; }

 private:
  int fd_;
  int port_ = -1;
};

TEST(UnansweringStoreTest, StartUpSaysTheDatabaseDoesNotAnswer) {
  SilentListener silent;
  ASSERT_GT(silent.port(), 0);
  // The server's error output is merged into the pipe, since popen reads only standard output and
  // the message may be on either.
  const std::string command =
      "timeout " + std::to_string(kStartUpGuardSeconds) + " " + QUENK_TEST_SERVER + " --port " +
      std::to_string(FreePort()) + (geteuid() == 0 ? " --user nobody" : "") +
      " --db postgresql://quenk@127.0.0.1:" + std::to_string(silent.port()) + "/quenk 2>&1";
  FILE* output = popen(command.c_str(), "r");
  ASSERT_NE(output, nullptr);
  std::string said;
  std::array<char, 256> chunk;
  while (fgets(chunk.data(), chunk.size(), output)) said += chunk.data();
  // timeout passes on the server's own exit status when it ends in time, and gives 124 when it had
  // to stop it, so 1 means the server gave up by itself.
  const int status = pclose(output);
  EXPECT_EQ(WEXITSTATUS(status), 1) << "124 is the guard's: start-up hung";
  EXPECT_NE(said.find("PostgreSQL: no answer within"), std::string::npos) << said;
  EXPECT_EQ(said.find("listening"), std::string::npos) << said;
}

// Continues the cluster whatever the test's outcome.
class Stopped {
 public:
  explicit Stopped(std::vector<int> pids) : pids_(std::move(pids)) {
    // SIGSTOP cannot be caught, and it leaves sockets open, so the server meets silence and not a
    // closed connection. PostgresProcesses lists the postmaster first, so it can fork no new child
    // while the others are being stopped.
    for (int pid : pids_) kill(pid, SIGSTOP);
  }
  ~Stopped() {
    for (int pid : pids_) kill(pid, SIGCONT);
  }

 private:
  std::vector<int> pids_;
};

TEST(UnansweringStoreTest, AStoppedDatabaseGets503NotAHang) {
  auto location = StoreLocation::Make(StoreKind::Postgres);
  if (!location) GTEST_SKIP() << "no PostgreSQL cluster (run under scripts/with-postgres)";
  const int port = FreePort();
  ServerProcess server(port, {"--db", location->where});
  ASSERT_TRUE(server.running());
  httplib::Client client("127.0.0.1", port);
  // Longer than the server's own time-out, so that an empty answer below means the server hung and
  // not that the client was impatient.
  client.set_read_timeout(kAnswerGuardSeconds, 0);
  ASSERT_EQ(client.Get("/api/board")->status, 200);
  {
    // The inner block ends the stop before the last health check, and the destructor also runs
    // when an ASSERT leaves the test early.
    Stopped stopped(PostgresProcesses());
    for (const char* path : {"/api/health", "/api/board", "/api/days"}) {
      const auto answer = client.Get(path);
      ASSERT_TRUE(answer) << path << " hung";
      EXPECT_EQ(answer->status, 503) << path;
      if (std::string(path) == "/api/health") {
        EXPECT_NE(answer->body.find("no answer"), std::string::npos) << answer->body;
      }
    }
  }
  // The same server process is asked again, so this shows that it recovers without a restart.
  const auto health = client.Get("/api/health");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200) << "connects again once the database answers";
}

}  // namespace
