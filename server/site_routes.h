// The pages the server shows: its leaderboard at /scores/ with a page for
// each player at /players/NAME, and, when given a folder, the web version at
// / with the offer to submit each finished game.
#pragma once

#include <string>

class HttpRouter;

void AddLeaderboardRoutes(HttpRouter& router);
// False when `dir` cannot be served.
bool ServeWebVersion(HttpRouter& router, const std::string& dir);
