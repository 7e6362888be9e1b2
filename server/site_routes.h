// The pages the server shows: its leaderboard at /scores/ with a page for
// each player at /players/NAME, and, when given a folder, the web version at
// / with the offer to submit each finished game.
#pragma once

#include <string>

namespace httplib {
class Server;
}

void AddLeaderboardRoutes(httplib::Server& server);
// False when `dir` cannot be served.
bool ServeWebVersion(httplib::Server& server, const std::string& dir);
