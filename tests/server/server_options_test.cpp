/*
 * Feeds command lines to ParseServerOptions and checks both outcomes: options filled in, or
 * nothing returned and a reason in the error string. Parse turns a list of strings into the argc
 * and argv that a main function would receive. The one test first reads a full command line, then
 * asks for help, then goes through a table of lines that must be refused.
 */
#include "server/server_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The list is taken by value because the parser wants writable char pointers. They point into
// these strings, so the program name is inserted before the pointers are taken, and the list stays
// unchanged until the call returns.
std::optional<ServerOptions> Parse(std::vector<std::string> args, std::string& error) {
  args.insert(args.begin(), "quenk-server");
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  return ParseServerOptions(static_cast<int>(argv.size()), argv.data(), error);
}

// Port 0 is accepted, and so is a fraction for the replay seconds per minute. --behind-proxy takes
// no value: the word after it is read as the next option.
TEST(ServerOptionsTest, ReadsEachOptionAndRefusesBadOnes) {
  std::string error;
  const auto options = Parse({"--db",
                              "postgresql://q@h/db",
                              "--listen",
                              "0.0.0.0",
                              "--port",
                              "0",
                              "--site",
                              "web",
                              "--submissions-per-minute",
                              "5",
                              "--replay-seconds-per-minute",
                              "2.5",
                              "--max-replay-seconds",
                              "1",
                              "--behind-proxy",
                              "--user",
                              "quenk",
                              "--idle-seconds",
                              "30",
                              "--max-connections",
                              "500",
                              "--max-connections-per-address",
                              "20"},
                             error);
  // ASSERT, because the lines below dereference the result.
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->db, "postgresql://q@h/db");
  EXPECT_EQ(options->host, "0.0.0.0");
  EXPECT_EQ(options->port, 0);
  EXPECT_EQ(options->site, "web");
  EXPECT_EQ(options->rates.submissionsPerMinute, 5);
  EXPECT_EQ(options->rates.replaySecondsPerMinute, 2.5);
  EXPECT_EQ(options->maxReplaySeconds, 1);
  EXPECT_TRUE(options->behindProxy);
  EXPECT_EQ(options->user, "quenk");
  EXPECT_EQ(options->http.idleLimit, std::chrono::seconds(30));
  EXPECT_EQ(options->http.maxConnections, 500u);
  EXPECT_EQ(options->http.maxConnectionsPerAddress, 20u);
  EXPECT_FALSE(options->help);
  // Asking for help counts as a successful parse with a flag set, not as a refusal, and needs no
  // other option.
  ASSERT_TRUE(Parse({"--help"}, error));
  EXPECT_TRUE(Parse({"--help"}, error)->help);

  // Covers a missing value, a port one past 65535, trailing letters, fractions where whole numbers
  // are needed, empty, zero and negative values, an unknown option and a bare word.
  const std::vector<std::vector<std::string>> bad = {{"--port"},
                                                     {"--port", "65536"},
                                                     {"--port", "80x"},
                                                     {"--port", "1.5"},
                                                     {"--db", ""},
                                                     {"--submissions-per-minute", "0"},
                                                     {"--max-replay-seconds", "-1"},
                                                     {"--user", ""},
                                                     {"--idle-seconds", "1.5"},
                                                     {"--max-connections", "0"},
                                                     {"--max-connections-per-address", "x"},
                                                     {"--verbose"},
                                                     {"db"}};
  for (const auto& args : bad) {
    // Cleared for each row, or the message of an earlier row would pass for this one's.
    error.clear();
    EXPECT_FALSE(Parse(args, error)) << args[0];
    EXPECT_FALSE(error.empty()) << args[0];
  }
}

}  // namespace
