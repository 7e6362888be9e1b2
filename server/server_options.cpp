/*
 * Turns the command line into a ServerOptions, or into an error text and no options.
 * ParseServerOptions walks the arguments, sets the two flags itself and hands each option that
 * takes a value, with the argument after it, to Apply. Once all are read it derives the bursts,
 * the network's share and the number of verifiers from what was given, so the order of options on
 * the command line does not matter to them.
 */
#include "server/server_options.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <thread>

// The defaults in parentheses are written out by hand: they must change together with the
// initialisers in ServerOptions and the limits it holds.
const char* const kServerHelp =
    "Usage: quenk-server [OPTION]...\n"
    "       quenk-server backup FILE [--db WHERE]\n"
    "Keeps the shared tables of Quenk's best scores. Every run sent to it is\n"
    "replayed, and its score is the score the replay reaches.\n"
    "\n"
    "  --db WHERE          scores.sqlite (the default): a SQLite file;\n"
    "                      postgresql://USER@HOST:PORT/DB: a PostgreSQL database\n"
    "                      that several servers may share\n"
    "  --listen ADDRESS    the address to listen on (127.0.0.1)\n"
    "  --port N            the port to listen on (8080)\n"
    "  --site DIR          also serve the web version from DIR at /, offering\n"
    "                      to submit each finished game\n"
    "  --submissions-per-minute N      per client address (30)\n"
    "  --replay-seconds-per-minute S   replay time per client address (10),\n"
    "                                  three times that per /24 or /56 network\n"
    "  --max-replay-seconds S          for one submission (2)\n"
    "  --max-run-age-days N            refuse games played more than N days\n"
    "                                  ago (7)\n"
    "  --verifiers N       replays at once, each in a process of its own\n"
    "                      (one per core)\n"
    "  --behind-proxy      count the limits for the address a reverse proxy\n"
    "                      puts last in X-Forwarded-For (and leave the limit on\n"
    "                      connections per address to the proxy)\n"
    "  --user NAME         run as NAME once the port is bound; required when\n"
    "                      started as root (the store and the site are opened\n"
    "                      as NAME, so its files belong to NAME)\n"
    "  --idle-seconds S    how long an idle keep-alive connection stays open (60)\n"
    "  --max-connections N                 open at once, in total (10000)\n"
    "  --max-connections-per-address N     open at once from one address (256)\n"
    "  --help              show this help and exit\n"
    "\n"
    "backup FILE copies a SQLite store (--db) into the new file FILE, whole and\n"
    "consistent while servers keep writing to it.\n"
    "\n"
    "The leaderboard page is at /scores/, the API under /api/ (see docs/server.md,\n"
    "installed in /usr/share/doc/quenk-server/).\n";

namespace {

// RunServer turns the days into seconds: 36500 * 86400 is 3153600000, too much for 32 bits but
// little for the int64_t that holds the days.
constexpr double kMaxRunAgeDays = 36500;
// The factor behind "three times that per /24 or /56 network" in the help.
constexpr double kBlockShare = 3;

// The whole text must be the number: "10" passes, while "10s", an empty value and "-1" are
// refused.
bool ParseNumber(std::string_view text, double& out) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size() && out >= 0;
}

// Applies one option that takes a value; false when the value is bad.
bool Apply(std::string_view name, std::string_view value, ServerOptions& o) {
  // The order of the branches is part of the rules. Texts come first, as they must not be parsed
  // as numbers; the port comes before the test for zero, so port 0 is accepted; the rates and
  // times that may have a fraction come before the test for whole numbers. A port of 70000 fails
  // its own branch, falls through the others and ends at the last `return false`.
  double number = 0;
  if (name == "--db")
    o.db = value;
  else if (name == "--listen")
    o.host = value;
  else if (name == "--site")
    o.site = value;
  else if (name == "--user")
    o.user = value;
  else if (!ParseNumber(value, number))
    return false;
  else if (name == "--port" && number <= 65535 && number == int(number))
    o.port = int(number);
  else if (number == 0)
    return false;  // a rate or a time of zero
  else if (name == "--submissions-per-minute")
    o.rates.submissionsPerMinute = number;
  else if (name == "--replay-seconds-per-minute")
    o.rates.replaySecondsPerMinute = number;
  else if (name == "--max-replay-seconds")
    o.maxReplaySeconds = number;
  else if (number != int64_t(number))
    return false;  // the rest are whole numbers
  else if (name == "--max-run-age-days" && number <= kMaxRunAgeDays)
    o.maxRunAgeDays = int64_t(number);
  else if (name == "--idle-seconds")
    o.http.idleLimit = std::chrono::seconds(int64_t(number));
  else if (name == "--max-connections")
    o.http.maxConnections = size_t(number);
  else if (name == "--max-connections-per-address")
    o.http.maxConnectionsPerAddress = size_t(number);
  else if (name == "--verifiers")
    o.verifiers = size_t(number);
  else
    return false;
  // Refuses an empty text, such as --db "", after it was stored; the caller then drops the options
  // as a whole. Empty numbers have failed in ParseNumber already.
  return !value.empty();
}

// Must name the same options as the branches of Apply: one missing here is reported as unknown,
// one missing there as having a bad value.
constexpr std::string_view kValued[] = {"--db",
                                        "--listen",
                                        "--port",
                                        "--site",
                                        "--user",
                                        "--idle-seconds",
                                        "--max-connections",
                                        "--max-connections-per-address",
                                        "--submissions-per-minute",
                                        "--replay-seconds-per-minute",
                                        "--max-replay-seconds",
                                        "--max-run-age-days",
                                        "--verifiers"};

}  // namespace

std::optional<ServerOptions> ParseServerOptions(int argc, char** argv, std::string& error) {
  ServerOptions options;
  // argv[0] is skipped as the program's name. RunBackup relies on this: it passes argv + 2, so its
  // FILE stands in that place.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "--behind-proxy") {
      (arg == "--help" ? options.help : options.behindProxy) = true;
      continue;
    }
    bool valued = false;
    for (std::string_view name : kValued) valued = valued || arg == name;
    if (!valued) {
      error = "unknown option: " + std::string(arg);
      return std::nullopt;
    }
    // The next argument is the value whatever it looks like: "--site --help" sets the folder to
    // "--help" and shows no help.
    if (i + 1 >= argc || !Apply(arg, argv[i + 1], options)) {
      error = "a bad or missing value for " + std::string(arg);
      return std::nullopt;
    }
    // Steps over the value, which would otherwise be read as an option.
    ++i;
  }
  // A third of a minute's submissions may come at once, but at least one: 30 a minute gives 10,
  // and 2 a minute gives 1 instead of 0.67.
  options.rates.submissionBurst = std::max(1.0, options.rates.submissionsPerMinute / 3);
  options.rates.replayBurstSeconds = options.rates.replaySecondsPerMinute;
  // A network's addresses share a few addresses' worth of replay time.
  options.rates.blockReplaySecondsPerMinute = kBlockShare * options.rates.replaySecondsPerMinute;
  // With 10 replay seconds a minute for an address, its network gets 30 a minute and may use all
  // 30 at once.
  options.rates.blockReplayBurstSeconds = options.rates.blockReplaySecondsPerMinute;
  // Zero means that --verifiers was not given, since Apply refuses a zero. hardware_concurrency
  // may itself return 0 when it cannot tell, hence the floor of one.
  if (options.verifiers == 0) options.verifiers = std::max(1u, std::thread::hardware_concurrency());
  return options;
}
