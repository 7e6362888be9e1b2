/*
 * Turns HTTP requests into calls on LiveGames and ScoreService and their results into JSON or an
 * event stream. Chunk and End go through Keyed, which demands the game's stream key; Game, List
 * and Events ask for none. A finished game leaves LiveGames as a recording and is submitted to
 * ScoreService like any other run. Helpers that fail write the error answer themselves, so a
 * handler just returns.
 */
#include "server/live/live_routes.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "server/client_address.h"
#include "server/http/http_router.h"
#include "server/live/live_games.h"
#include "server/score_service.h"
#include "server/server_log.h"

namespace {

using nlohmann::json;

constexpr const char* kJson = "application/json";
// The one capture group is the game's id, read as matches[1]. Suffixes added to the pattern must
// not put another group before it.
constexpr const char* kGamePattern = "/api/live/([0-9a-f]{32})";
constexpr const char* kKeyHeader = "X-Quenk-Stream-Key";

void Reply(HttpResponse& res, int status, const json& body) {
  res.status = status;
  // Bytes that are not valid UTF-8 become replacement characters; by default dump would throw on
  // them.
  res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), kJson);
}

void Error(HttpResponse& res, int status, const std::string& message) {
  Reply(res, status, {{"error", message}});
}

// The whole text must be a number from 0 up: "12" gives 12, while "", "12x", "+1", "-1" and a
// value too large for 64 bits give nothing.
std::optional<int64_t> Whole(const std::string& text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

json InfoJson(const LiveInfo& info) {
  json body = {{"id", info.id},       {"name", info.name},   {"day", info.day},
               {"stage", info.stage}, {"score", info.score}, {"watchers", info.watchers},
               {"next", info.next},   {"state", info.state}, {"started", info.started}};
  // The field is left out, not sent empty, when there is no reason.
  if (!info.reason.empty()) body["reason"] = info.reason;
  return body;
}

std::string Address(ScoreService& service, const HttpRequest& req) {
  return ClientAddress(req, service.Options().behindProxy);
}

void Start(LiveGames& games, ScoreService& service, const HttpRequest& req, HttpResponse& res) {
  if (!req.has_param("name")) return Error(res, 400, "the name is missing (?name=...)");
  const LiveStart started =
      games.Start(req.get_param_value("name"), req.get_header_value("X-Quenk-Secret"),
                  Address(service, req), req.body);
  if (started.status != 201) return Error(res, started.status, started.error);
  // The key is handed out here, and the chunk and end requests must carry it. `next` starts at 0,
  // the number before any chunk has been taken.
  Reply(res, 201, {{"id", started.id}, {"key", started.key}, {"next", 0}});
}

// The game the path names, when the request carries its key; else answered.
std::shared_ptr<LiveGame> Keyed(LiveGames& games, const HttpRequest& req, HttpResponse& res) {
  auto game = games.Find(req.matches[1].str());
  // An unknown id is answered 404 before the key is looked at, a wrong key 403. Null tells the
  // caller that the answer is already written.
  if (!game) {
    Error(res, 404, "no such live game");
    return nullptr;
  }
  if (!game->KeyMatches(req.get_header_value(kKeyHeader))) {
    Error(res, 403, "the stream key does not match");
    return nullptr;
  }
  return game;
}

void Chunk(LiveGames& games, const HttpRequest& req, HttpResponse& res) {
  const auto game = Keyed(games, req, res);
  if (!game) return;
  const auto seq = Whole(req.get_param_value("seq"));
  if (!seq) return Error(res, 400, "seq is not a chunk's number (?seq=N)");
  const LiveAnswer answer = game->AddChunk(*seq, req.body);
  if (answer.status == 200) return Reply(res, 200, {{"next", answer.next}});
  json body = {{"error", answer.error}};
  // With a 409 the client also gets the number to go on from, so it can resend from there instead
  // of giving up the game.
  if (answer.status == 409) body["next"] = answer.next;
  Reply(res, answer.status, body);
}

void End(LiveGames& games, ScoreService& service, const HttpRequest& req, HttpResponse& res) {
  const auto game = Keyed(games, req, res);
  if (!game) return;
  std::string recording, name, secret;
  // Fills recording, name and secret for the submission below; they are used only when the status
  // is 200. The secret is the player's, not the stream key.
  const LiveAnswer answer = game->End(req.body, recording, name, secret);
  if (answer.status != 200) return Error(res, answer.status, answer.error);
  // The whole game goes the way of any submission.
  const SubmitResult result = service.Submit(recording, name, Address(service, req), secret);
  // Set before the outcome is looked at, so that a refusal carries it too.
  if (result.retryAfter > 0) res.set_header("Retry-After", std::to_string(result.retryAfter));
  if (!result.run) return Error(res, result.status, result.error);
  const StoredRun& r = result.run->run;
  // The rank comes from the store's answer. `added` is true only for status 201; a run returned
  // with another status says false.
  json body = {{"id", r.hash},
               {"rank", result.run->rank},
               {"name", r.name},
               {"score", r.score},
               {"stage", r.stage},
               {"ticks", r.ticks},
               {"day", r.day},
               {"gameVersion", r.gameVersion},
               {"submittedAt", r.submittedAt},
               {"added", result.status == 201}};
  // Present only when Submit hands one back, so the client must keep it when it sees it.
  if (!result.secret.empty()) body["secret"] = result.secret;
  Reply(res, result.status, body);
}

void Game(LiveGames& games, const HttpRequest& req, HttpResponse& res) {
  const auto info = games.Info(req.matches[1].str());
  if (!info) return Error(res, 404, "no such live game");
  Reply(res, 200, InfoJson(*info));
}

void List(LiveGames& games, HttpResponse& res) {
  json list = json::array();
  for (const LiveInfo& info : games.Playing()) {
    json entry = InfoJson(info);
    // The list leaves out `state` and `next`; the answer for a single game has both.
    entry.erase("state");
    entry.erase("next");
    list.push_back(entry);
  }
  Reply(res, 200, {{"games", list}});
}

void Events(LiveGames& games, ScoreService& service, const HttpRequest& req, HttpResponse& res) {
  const auto game = games.Watchable(req.matches[1].str());
  if (!game) return Error(res, 404, "no such live game");
  // Chunks count from 0, so -1 means the watcher has seen none. A browser that reconnects sends
  // the last id it got: with "7", Watch is told 7 and can go on after it.
  int64_t last = -1;
  if (req.has_header("Last-Event-ID")) {
    const auto id = Whole(req.get_header_value("Last-Event-ID"));
    if (!id) return Error(res, 400, "Last-Event-ID is not a chunk's number");
    last = *id;
  }
  auto stream = games.Watch(*game, Address(service, req), last);
  // No stream means the address has too many watchers, which is logged and answered 429.
  if (!stream) {
    LogLine("refused " + Printable(Address(service, req)) + ": too many watchers");
    return Error(res, 429, "too many watchers from this address");
  }
  res.status = 200;
  res.set_header("Content-Type", "text/event-stream");
  res.set_header("Cache-Control", "no-cache");
  res.set_header("X-Accel-Buffering", "no");  // a proxy in front passes each event at once
  // The handler returns without a body; the response owns the stream from here on.
  res.stream = std::move(stream);
}

}  // namespace

// The handlers keep references to `games` and `service`, so both must outlive the router's use of
// them.
void AddLiveRoutes(HttpRouter& router, LiveGames& games, ScoreService& service) {
  const std::string game = kGamePattern;
  router.Post("/api/live", [&](const auto& req, auto& res) { Start(games, service, req, res); });
  router.Get("/api/live", [&](const auto&, auto& res) { List(games, res); });
  router.Post(game + "/chunks", [&](const auto& req, auto& res) { Chunk(games, req, res); });
  router.Post(game + "/end", [&](const auto& req, auto& res) { End(games, service, req, res); });
  router.Get(game, [&](const auto& req, auto& res) { Game(games, req, res); });
  router.Get(game + "/events",
             [&](const auto& req, auto& res) { Events(games, service, req, res); });
}
