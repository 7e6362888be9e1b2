// quenk --submit and --player, the real program against a real score server
// (the test server, with the stand-in verifier) and against a stand-in that
// claims names, as the server that keeps names answers: the line each
// prints, the status, the player line kept and the secret sent back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/fake_verifier.h"
#include "tests/server/server_process.h"
#include "tests/server/store_location.h"

namespace {

// Both tokens have 43 characters from letters, digits, '-' and '_', the form a player line needs;
// this one includes '-' and '_' to show that they are taken.
const std::string kToken = "Claimed_by-Alice_0123456789abcdefghijklmnop";
const std::string kOtherToken(43, 'B');

// What one run of the program left; status is -1 when it did not exit by itself, for example when
// a signal ended it.
struct Ran {
  int status = -1;
  std::string out;
  std::string err;
};

// A file that is not there reads as empty, so a missing file shows up as a failed comparison in
// the test.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::string& content) {
  // The stream is a temporary, closed at the end of the statement, so the content is written out
  // before the program is started on it.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

class SubmitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    location_ = StoreLocation::Make(StoreKind::Sqlite);
    ASSERT_TRUE(location_);
    folder_ = location_->folder;
    // Only the path is set. The folder does not exist yet, and the program has to make it when it
    // first keeps a player line.
    data_ = folder_ + "/data";
  }

  // The program with `args` after --data-dir: its status and both streams.
  Ran Quenk(std::vector<std::string> args, const std::string& dataDir = "") {
    // Without a dataDir, each call in a test shares data_, so a name kept by one run is there for
    // the next.
    args.insert(args.begin(), {QUENK_PROGRAM, "--data-dir", dataDir.empty() ? data_ : dataDir});
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change from here until execv.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::string out = folder_ + "/out.txt", err = folder_ + "/err.txt";
    const pid_t pid = fork();
    if (pid == 0) {
      // The streams go to files rather than pipes, so the program cannot block on a full pipe
      // while the parent waits. O_TRUNC clears what the run before wrote.
      dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDOUT_FILENO);
      dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDERR_FILENO);
      execv(argv[0], argv.data());
      // Reached only when execv fails. _exit leaves without the exit handlers and buffered output
      // that the child copied from the test process.
      _exit(127);
    }
    int status = 0;
    // The files are read only after the program has ended, when they are complete.
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(out), ReadAll(err)};
  }

  std::string Recording(const std::string& name, const std::string& content) {
    WriteFile(folder_ + "/" + name, content);
    return folder_ + "/" + name;
  }

  std::optional<StoreLocation> location_;
  std::string folder_;
  std::string data_;
};

TEST_F(SubmitTest, AStoredRunPrintsItsScoreAndRankARefusedOneTheReason) {
  const int port = FreePort();
  // The limits are set high so that the quick run of submissions below does not meet them.
  ServerProcess server(port, {"--db", location_->where, "--submissions-per-minute", "1000000",
                              "--replay-seconds-per-minute", "1000000"});
  ASSERT_TRUE(server.running());
  const std::string url = "http://127.0.0.1:" + std::to_string(port);
  const std::string first = Recording("first.qrec", FakeRecording(120));
  // The cases run in order on one server and one data folder, and build on each other. Alice's 120
  // is first until Bob's 300 pushes it to rank 2, which is what sending the same file as Carol
  // then reports. Carol still gets her name although the run was already there. The refused runs
  // of Dan and Ann leave the kept line alone, so the case without --name goes out as Carol.
  const struct {
    std::vector<std::string> args;
    int status;
    const char* out;  // patterns
    const char* err;
  } cases[] = {
      {{"--submit", url + "/", first, "--name", "Alice"},
       0,
       "^stored: score 120, rank 1\nthe name Alice is yours now: .*player\\.txt.*\n$",
       "^$"},
      {{"--submit", url, Recording("second.qrec", FakeRecording(300)), "--name", "Bob"},
       0,
       "^stored: score 300, rank 1\nthe name Bob is yours now: .*\n$",
       "^$"},
      {{"--submit", url, first, "--name", "Carol"},
       0,
       "^already there under Alice: score 120, rank 2\nthe name Carol is yours now: .*\n$",
       "^$"},
      {{"--submit", url, Recording("bad.qrec", "not a game"), "--name", "Dan"},
       1,
       "^$",
       "^quenk: the score server refused the run \\(HTTP 422\\): the recording does not "
       "replay: .+\n$"},
      {{"--submit", url, Recording("old.qrec", FakeRecording(5, "", 0, "0.0.1")), "--name", "Ann"},
       1,
       "^$",
       "^quenk: the score server refused the run \\(HTTP 422\\): .*Quenk 0\\.0\\.1.*\n$"},
      // Without --name, under the kept name (Carol's) with its secret.
      {{"--submit", url, first}, 0, "^already there under Alice: score 120, rank 2\n$", "^$"},
      {{"--submit", url, folder_ + "/missing.qrec", "--name", "Alice"},
       1,
       "^$",
       "^quenk: cannot read .*missing.qrec: No such file or directory\n$"},
  };
  for (const auto& c : cases) {
    const Ran ran = Quenk(c.args);
    // The third argument is the recording's path in each case, which tells the cases apart in a
    // failure.
    const std::string shown = c.args[2];
    EXPECT_EQ(ran.status, c.status) << shown << ": " << ran.err;
    EXPECT_TRUE(std::regex_search(ran.out, std::regex(c.out))) << shown << ": " << ran.out;
    EXPECT_TRUE(std::regex_search(ran.err, std::regex(c.err))) << shown << ": " << ran.err;
  }
  // Each claim kept its line, the one before it kept aside.
  const std::regex line("[A-Za-z0-9_-]{43} (\\w+)\n");
  std::smatch kept;
  // Three names were claimed but only two lines are kept: Carol's is current, Bob's is in the .old
  // file, and Alice's was pushed out.
  const std::string current = ReadAll(data_ + "/player.txt"),
                    earlier = ReadAll(data_ + "/player.txt.old");
  ASSERT_TRUE(std::regex_match(current, kept, line)) << current;
  EXPECT_EQ(kept[1], "Carol");
  ASSERT_TRUE(std::regex_match(earlier, kept, line)) << earlier;
  EXPECT_EQ(kept[1], "Bob");
  // Under a name kept by another player's secret, the server refuses.
  const Ran intruder =
      Quenk({"--submit", url, Recording("third.qrec", FakeRecording(7)), "--name", "Alice"});
  EXPECT_EQ(intruder.status, 1);
  EXPECT_TRUE(intruder.err.find("(HTTP 403)") != std::string::npos) << intruder.err;
}

TEST_F(SubmitTest, WithoutANameOrAKeptLineNothingIsSent) {
  // Nothing listens on this port, so a program that tried to send would complain of the server.
  // The message about the name shows that it stopped before that.
  const std::string url = "http://127.0.0.1:" + std::to_string(FreePort());
  const Ran ran = Quenk({"--submit", url, Recording("run.qrec", FakeRecording(1))});
  EXPECT_EQ(ran.status, 1);
  EXPECT_TRUE(ran.err.starts_with("quenk: no name to send the run under: give --name")) << ran.err;
}

TEST_F(SubmitTest, AServerThatIsNotThereIsAFailureThatSaysSo) {
  const std::string url = "http://127.0.0.1:" + std::to_string(FreePort());
  // The name gets the program past its check for one, so that the connection is what fails.
  const Ran ran = Quenk({"--submit", url, Recording("run.qrec", FakeRecording(1)), "--name", "A"});
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(ran.out, "");
  EXPECT_TRUE(ran.err.starts_with("quenk: cannot reach the score server at " + url + ": "))
      << ran.err;
}

// A server that claims a name for the first run sent without a secret, as
// the server that keeps names answers, and notes what each request carried.
class ClaimingServer {
 public:
  ClaimingServer() {
    server_.Post("/api/runs", [this](const httplib::Request& req, httplib::Response& res) {
      // Handlers run on the server's own threads while the test reads requests_, so both sides
      // take the mutex.
      const std::lock_guard lock(mutex_);
      // The value is empty when the header is missing, and that is what marks a request as a first
      // claim.
      const std::string secret = req.get_header_value("X-Quenk-Secret");
      requests_.push_back(
          {req.get_param_value("name"), secret, req.get_header_value("Content-Type"), req.body});
      // The answer is fixed whatever was sent; its score and rank are the ones the test expects to
      // see printed.
      nlohmann::json body = {{"id", "0"},  {"rank", 1},    {"name", "Alice"}, {"score", 120},
                             {"stage", 2}, {"ticks", 900}, {"day", ""},       {"added", true}};
      // The secret is handed out only to a request that came without one, so a later run gets no
      // new line to keep.
      if (secret.empty()) body["secret"] = kToken;
      res.status = 201;
      res.set_content(body.dump(), "application/json");
    });
    // Binding before the thread starts means port_ is set when the constructor returns, so url()
    // can be used at once.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~ClaimingServer() {
    // stop makes listen_after_bind return, so that join can finish. The thread must be over before
    // the members its handler uses are destroyed.
    server_.stop();
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  struct Request {
    std::string name, secret, type, body;
  };
  // Returns a copy made under the lock, so the test can look through it while the server goes on.
  std::vector<Request> requests() {
    const std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  int port_ = 0;
  httplib::Server server_;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<Request> requests_;
};

TEST_F(SubmitTest, AClaimedNameKeepsItsLineForThePlayerAloneAndLaterRunsCarryIt) {
  ClaimingServer server;
  const std::string run = Recording("run.qrec", FakeRecording(120));
  const Ran claimed = Quenk({"--submit", server.url(), run, "--name", "Alice"});
  EXPECT_EQ(claimed.status, 0) << claimed.err;
  EXPECT_TRUE(claimed.out.starts_with("stored: score 120, rank 1\nthe name Alice is yours"))
      << claimed.out;
  // The secret may go to the file but to neither stream, where a terminal or a log would keep it.
  EXPECT_EQ((claimed.out + claimed.err).find(kToken), std::string::npos) << "never shown";
  EXPECT_EQ(ReadAll(data_ + "/player.txt"), kToken + " Alice\n");
  struct stat status {};
  ASSERT_EQ(stat((data_ + "/player.txt").c_str(), &status), 0);
  // The mask drops the file type and leaves the permission bits: the owner may read and write,
  // others nothing.
  EXPECT_EQ(status.st_mode & 07777, 0600u);

  // No --name here: the name and the secret must both come from the line kept by the first run.
  EXPECT_EQ(Quenk({"--submit", server.url(), run}).status, 0);
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].secret, "");
  EXPECT_EQ(requests[1].name, "Alice");
  EXPECT_EQ(requests[1].secret, kToken);
  EXPECT_EQ(requests[1].type, "application/octet-stream");
  EXPECT_EQ(requests[1].body, FakeRecording(120));

  const Ran shown = Quenk({"--player"});
  EXPECT_EQ(shown.status, 0);
  EXPECT_EQ(shown.out, kToken + " Alice\n");
}

TEST_F(SubmitTest, PlayerShowsKeepsAndRefusesLines) {
  const std::string other = folder_ + "/other";
  // The cases run in order on one data folder that starts without a line. The third line's secret
  // has 42 characters, one too few. Refused lines are not kept; Bob's line is, then Alice's
  // replaces it. Her line is given with a line end and still printed with just one.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out;  // exact
    const char* err;  // a pattern
  } cases[] = {
      {{"--player"}, 1, "", "^quenk: no player line in .*/other/player.txt"},
      {{"--player", "not a line"}, 1, "", "^quenk: not a player line"},
      {{"--player", kOtherToken.substr(1) + " Bob"}, 1, "", "^quenk: not a player line"},
      {{"--player", kOtherToken + " Bob"},
       0,
       "the player line for Bob is kept in " + other + "/player.txt\n",
       "^$"},
      {{"--player"}, 0, kOtherToken + " Bob\n", "^$"},
      {{"--player", kToken + " Alice\n"},
       0,
       "the player line for Alice is kept in " + other + "/player.txt\n",
       "^$"},
      {{"--player"}, 0, kToken + " Alice\n", "^$"},
  };
  for (const auto& c : cases) {
    const Ran ran = Quenk(c.args, other);
    const std::string shown = c.args.size() > 1 ? c.args[1] : c.args[0];
    EXPECT_EQ(ran.status, c.status) << shown << ": " << ran.err;
    EXPECT_EQ(ran.out, c.out) << shown;
    EXPECT_TRUE(std::regex_search(ran.err, std::regex(c.err))) << shown << ": " << ran.err;
  }
  // Keeping Alice's line moved Bob's aside instead of losing it.
  EXPECT_EQ(ReadAll(other + "/player.txt.old"), kOtherToken + " Bob\n");
}

}  // namespace
