// What --submit sends and what it makes of the server's answer, through a
// stand-in for the HTTP client: the name and the secret it sends, the line
// it prints, the status, and the player line a claiming answer leaves.
#include "programs/desktop/submit_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <string>
#include <vector>

#include "programs/desktop/player_file.h"
#include "tests/support/temp_directory.h"

namespace {

// Drives SubmitRecording with a lambda in place of the network: it notes the request in sent_ and
// returns the answer the test chose. The tests then look at both ends, the request that went out
// and the status, output, errors and player file that came of the answer. A name and secret kept
// by one submission are picked up from the player file by the next, so the order of calls within a
// test matters.
const std::string kToken(kPlayerTokenLength, 'k');
// Also of token length, with both - and _ in it, and different from kToken so that a test can tell
// which of the two was kept or sent.
const std::string kClaimed = "Zyx-wvu_tsr-qpo_nml-kji_hgf-edc_ba9-876_543";

// One request as the client was given it. The strings are copies, since the references handed to
// the lambda need not outlive the call.
struct Sent {
  std::string url;
  std::vector<std::string> headers;
  std::string body;
};

class SubmitRunTest : public ::testing::Test {
 protected:
  // The answer is captured by value and the request is noted before it is returned. The default
  // address ends in a slash, which must not be doubled in front of the path.
  CommandResult Submit(const std::string& name, HttpAnswer answer,
                       const std::string& url = "http://scores.example:8080/") {
    return SubmitRecording(
        {url, "the recording", name, directory_.path()},
        [this, answer](const std::string& to, const std::vector<std::string>& headers,
                       const std::string& body) {
          sent_.push_back({to, headers, body});
          return answer;
        });
  }
  // Looks at the latest request only, so at least one must have been sent. 16 is the length of
  // "X-Quenk-Secret: ", and an empty result means that header was absent.
  std::string SecretSent() const {
    for (const std::string& header : sent_.back().headers) {
      if (header.starts_with("X-Quenk-Secret: ")) return header.substr(16);
    }
    return "";
  }

  TempDirectory directory_;
  // In the order of the calls; it stays empty when a submission ends before the client is reached.
  std::vector<Sent> sent_;
};

TEST_F(SubmitRunTest, SendsTheRecordingUnderItsNameWithTheSecretOfThatNameOnly) {
  const HttpAnswer stored{201, R"({"score":120,"rank":3,"name":"Ann Lee","day":""})", ""};
  // The name has to be escaped for the query: the space becomes %20, & becomes %26 and = becomes
  // %3D. Left as it is, the & would start a second parameter.
  EXPECT_EQ(Submit("Ann Lee&x=1", stored).status, 0);
  EXPECT_EQ(sent_.back().url, "http://scores.example:8080/api/runs?name=Ann%20Lee%26x%3D1");
  EXPECT_EQ(sent_.back().body, "the recording");
  // The whole list is compared: with no player line kept yet, no secret header may be there.
  EXPECT_EQ(sent_.back().headers,
            std::vector<std::string>{"Content-Type: application/octet-stream"});

  std::string reason;
  ASSERT_TRUE(KeepPlayerFile(directory_.path(), {kToken, "Alice"}, reason)) << reason;
  // An empty name stands for the kept one and brings its secret along. A given name gets the
  // secret only if it equals the kept name exactly, so "alice" goes without it.
  const struct {
    std::string name;
    const char* url;
    std::string secret;
  } cases[] = {
      {"", "http://scores.example:8080/api/runs?name=Alice", kToken},
      {"Alice", "http://scores.example:8080/api/runs?name=Alice", kToken},
      {"Bob", "http://scores.example:8080/api/runs?name=Bob", ""},
      {"alice", "http://scores.example:8080/api/runs?name=alice", ""},
  };
  for (const auto& c : cases) {
    // Two slashes at the end of the address are both dropped before the path is added.
    EXPECT_EQ(Submit(c.name, stored, "http://scores.example:8080//").status, 0) << c.name;
    EXPECT_EQ(sent_.back().url, c.url);
    EXPECT_EQ(SecretSent(), c.secret) << c.name;
  }
}

TEST_F(SubmitRunTest, SaysWhatTheServerMadeOfTheRunInOneLine) {
  // 201 reads as stored and 200 as already there. A name is printed only where it differs from the
  // one submitted, and control characters from the server become ?, so an escape sequence cannot
  // reach the terminal. A refusal without readable JSON still gives a message, but a success whose
  // score cannot be read counts as a failure. Status 0 is the case of no answer, with the reason
  // in the last field.
  const struct {
    HttpAnswer answer;
    int status;
    const char* output;
    const char* errors;
  } cases[] = {
      {{201, R"({"score":120,"rank":3,"name":"Alice","day":""})", ""},
       0,
       "stored: score 120, rank 3\n",
       ""},
      {{201, R"({"score":90,"rank":1,"name":"Alice","day":"2026-12-13"})", ""},
       0,
       "stored: score 90, rank 1 on the daily table of 2026-12-13\n",
       ""},
      {{200, R"({"score":120,"rank":2,"name":"Alice","day":""})", ""},
       0,
       "already there: score 120, rank 2\n",
       ""},
      {{200, R"({"score":120,"rank":2,"name":"Bo\u001b[2Jb","day":""})", ""},
       0,
       "already there under Bo?[2Jb: score 120, rank 2\n",
       ""},
      {{422, R"({"error":"the recording does not replay: \u0007bad"})", ""},
       1,
       "",
       "quenk: the score server refused the run (HTTP 422): the recording does not replay: "
       "?bad\n"},
      {{403, R"({"error":"the name \"Alice\" belongs to another player"})", ""},
       1,
       "",
       "quenk: the score server refused the run (HTTP 403): the name \"Alice\" belongs to "
       "another player\n"},
      {{502, "<html>Bad Gateway</html>", ""},
       1,
       "",
       "quenk: the score server refused the run (HTTP 502): no reason given\n"},
      {{201, "stored!", ""}, 1, "", "quenk: the score server's answer (HTTP 201) cannot be read\n"},
      {{200, R"({"score":"many","rank":2})", ""},
       1,
       "",
       "quenk: the score server's answer (HTTP 200) cannot be read\n"},
      {{0, "", "Connection refused"},
       1,
       "",
       "quenk: cannot reach the score server at http://scores.example:8080/: Connection "
       "refused\n"},
  };
  for (const auto& c : cases) {
    const CommandResult result = Submit("Alice", c.answer);
    EXPECT_EQ(result.status, c.status) << c.answer.body;
    EXPECT_EQ(result.output, c.output) << c.answer.body;
    EXPECT_EQ(result.errors, c.errors) << c.answer.body;
  }
  // None of these answers carried a secret, so no player file may have been made.
  EXPECT_EQ(ReadPlayerFile(directory_.path()).state, PlayerFileState::None);
}

TEST_F(SubmitRunTest, WithoutANameOrAReadablePlayerFileNothingIsSent) {
  // There is no player file yet, so an empty name has nothing to stand for.
  EXPECT_EQ(Submit("", {201, "{}", ""}).status, kCommandFailedStatus);
  // Now a file is there but holds no player line, which must not pass for a name either.
  std::ofstream(kPlayerFileName) << "no line\n";
  const CommandResult result = Submit("", {201, "{}", ""});
  EXPECT_EQ(result.status, kCommandFailedStatus);
  EXPECT_NE(result.errors.find("--name"), std::string::npos) << result.errors;
  // Covers both submissions: each ended before the client was called, and the answers given were
  // never used.
  EXPECT_TRUE(sent_.empty());
}

TEST_F(SubmitRunTest, AClaimingAnswerKeepsItsSecretWithTheNameAndTheNextRunSendsIt) {
  // The raw string stops inside the quotes of the secret's value, the token is put in, and the
  // second raw string closes the quotes and the object.
  const std::string claim =
      R"({"score":120,"rank":1,"name":"Alice","day":"","secret":")" + kClaimed + R"("})";
  const CommandResult claimed = Submit("Alice", {201, claim, ""});
  EXPECT_EQ(claimed.status, 0) << claimed.errors;
  EXPECT_EQ(claimed.output.find(kClaimed), std::string::npos) << "the secret is never shown";
  EXPECT_NE(claimed.output.find("the name Alice is yours"), std::string::npos);
  EXPECT_EQ(ReadWholeFile(kPlayerFileName), kClaimed + " Alice\n");
  // With no name given, both the name and the secret have to come from the line the claim left in
  // the file.
  Submit("", {200, R"({"score":120,"rank":1,"name":"Alice"})", ""});
  EXPECT_EQ(SecretSent(), kClaimed);

  // A secret for another name keeps the former line aside.
  const std::string bobClaim =
      R"({"score":5,"rank":2,"name":"Bob","day":"","secret":")" + kToken + R"("})";
  EXPECT_EQ(Submit("Bob", {201, bobClaim, ""}).status, 0);
  EXPECT_EQ(ReadWholeFile(kPlayerFileName), kToken + " Bob\n");
  EXPECT_EQ(ReadWholeFile(kFormerPlayerFileName), kClaimed + " Alice\n");
}

// The first secret is too short for a token. In the second, \\n is an escape within the JSON and
// decodes to a newline, so the token is followed by a line break and an X. The third is well
// formed but has no folder left to go to.
TEST_F(SubmitRunTest, ASecretThatCannotBeKeptIsAFailureThatSaysTheNameStaysTaken) {
  const struct {
    std::string secret;
    bool folderGone;  // the data folder is removed while the run is sent
  } cases[] = {{"short", false}, {kClaimed + "\\nX", false}, {kClaimed, true}};
  for (const auto& c : cases) {
    const std::string folder = directory_.path() + "/data";
    std::filesystem::create_directory(folder);
    const std::string answer =
        R"({"score":1,"rank":1,"name":"Alice","secret":")" + c.secret + R"("})";
    // Calls SubmitRecording directly, because the folder differs from the fixture's and has to
    // vanish between the sending and the keeping.
    const CommandResult result = SubmitRecording(
        {"http://scores.example", "the recording", "Alice", folder},
        [&](const std::string&, const std::vector<std::string>&, const std::string&) {
          if (c.folderGone) std::filesystem::remove_all(folder);
          return HttpAnswer{201, answer, ""};
        });
    EXPECT_EQ(result.status, kCommandFailedStatus) << c.secret;
    // The run itself was stored, so that is still reported although the command fails.
    EXPECT_EQ(result.output, "stored: score 1, rank 1\n");
    EXPECT_NE(result.errors.find("stays taken"), std::string::npos) << result.errors;
    EXPECT_EQ(result.errors.find(c.secret), std::string::npos) << "the secret is never shown";
    EXPECT_NE(ReadPlayerFile(folder).state, PlayerFileState::Kept);
  }
}

}  // namespace
