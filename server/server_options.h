// quenk-server's command line.
#pragma once

#include <optional>
#include <string>

#include "server/http/http_limits.h"
#include "server/rate_limiter.h"

struct ServerOptions {
  std::string db = "scores.sqlite";
  std::string host = "127.0.0.1";
  int port = 8080;
  std::string site;  // the web version's folder, served at / when given
  RateLimits rates;
  double maxReplaySeconds = 2.0;  // one submission's replay
  int64_t maxRunAgeDays = 7;      // a game played longer ago is refused
  size_t verifiers = 0;           // replays at once; the number of cores when 0
  bool behindProxy = false;
  bool help = false;
  std::string user;  // whom to run as, when started as root
  HttpLimits http;
};

// The options, or nothing with `error` set.
std::optional<ServerOptions> ParseServerOptions(int argc, char** argv, std::string& error);

extern const char* const kServerHelp;
