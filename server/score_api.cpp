/*
 * Turns HTTP requests into ScoreService calls and the results into JSON. AddScoreRoutes binds each
 * path to a small handler, which answers through Reply or Error; RunJson gives a run the same
 * shape wherever it appears. Tables are read in two ways: KeptBoard answers only from the board
 * cache, while Board can also build the answer from the store. Both use ReadBoardQuery and
 * BoardQuery::Key, so they agree on which kept text belongs to a request. Handlers let store
 * exceptions escape to the exception handler, which answers 503 or 500.
 */
#include "server/score_api.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <variant>

#include "server/calendar_day.h"
#include "server/client_address.h"
#include "server/http/http_router.h"
#include "server/player_pages.h"
#include "server/score_service.h"
#include "server/server_log.h"

namespace {

using nlohmann::json;

constexpr int32_t kDefaultRows = 20, kMostRows = 100, kMostDays = 366, kDefaultNames = 10,
                  kMostNames = 50;
constexpr const char* kJson = "application/json";
// The group captures the id as matches[1], which Run and Recording hand straight to the store. It
// admits the same 64 digits as IsRunHash, so the two must change together.
const char* const kRunPattern = "/api/runs/([0-9a-f]{64})";

// Replacement characters rather than an exception for a name that somehow
// holds invalid UTF-8 (it was checked on the way in).
std::string Dump(const json& body) {
  return body.dump(-1, ' ', false, json::error_handler_t::replace);
}

void Reply(HttpResponse& res, int status, const json& body) {
  res.status = status;
  res.set_content(Dump(body), kJson);
}

void Error(HttpResponse& res, int status, const std::string& message) {
  Reply(res, status, {{"error", message}});
}

json RunJson(const RankedRun& ranked) {
  const StoredRun& r = ranked.run;
  return {{"id", r.hash},
          {"rank", ranked.rank},
          {"name", r.name},
          {"score", r.score},
          {"stage", r.stage},
          {"ticks", r.ticks},
          {"day", r.day},
          {"gameVersion", r.gameVersion},
          {"submittedAt", r.submittedAt}};
}

// A whole number in [low, high] from the query, the fallback when absent.
std::optional<int32_t> Number(const HttpRequest& req, const char* key, int32_t fallback,
                              int32_t low, int32_t high) {
  // Absent and malformed differ: no parameter gives the fallback, while an empty or bad value
  // gives nullopt, which callers answer with 400.
  if (!req.has_param(key)) return fallback;
  const std::string text = req.get_param_value(key);
  int32_t value = 0;
  // from_chars stops at the first character that is no digit, so `end` must reach the end of the
  // text: "20x" parses as 20 but is refused. A value too large for int32_t sets `error`.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
    return std::nullopt;
  return value;
}

// A refusal and a kept run come back in one SubmitResult: without `run` it is a refusal, whose
// status and error are passed on unchanged. The address is the one the allowances are counted for,
// so it depends on behindProxy.
void Submit(ScoreService& service, const HttpRequest& req, HttpResponse& res) {
  if (!req.has_param("name")) return Error(res, 400, "the name is missing (?name=...)");
  const std::string address = ClientAddress(req, service.Options().behindProxy);
  const SubmitResult result = service.Submit(req.body, req.get_param_value("name"), address,
                                             req.get_header_value("X-Quenk-Secret"));
  // Set before the refusal branch returns, since it is refusals that carry a wait; 0 means that
  // waiting is not known to help, and no header is sent.
  if (result.retryAfter > 0) res.set_header("Retry-After", std::to_string(result.retryAfter));
  if (!result.run) {
    LogLine("refused " + Printable(address) + ": " + result.error);
    return Error(res, result.status, result.error);
  }
  json body = RunJson(*result.run);
  body["added"] = result.status == 201;
  // Present only when this request claimed the name. The store keeps just the secret's hash, so a
  // client that loses this answer cannot ask for the secret again.
  if (!result.secret.empty()) body["secret"] = result.secret;
  Reply(res, result.status, body);
}

json RunsJson(const std::vector<RankedRun>& runs) {
  // Starts as an array, so that no runs give [] and not null.
  json list = json::array();
  for (const RankedRun& run : runs) list.push_back(RunJson(run));
  return list;
}

void Player(ScoreService& service, const HttpRequest& req, HttpResponse& res) {
  const auto page = FindPlayer(service.Store(), req.get_param_value("name"));
  if (!page) return Error(res, 404, "no player has that name");
  // allTime is null for a player with no run on the all-time table; the lists are empty arrays
  // instead.
  Reply(res, 200,
        {{"name", page->name},
         {"claimed", page->claimed},
         {"allTime", page->allTime ? RunJson(*page->allTime) : json(nullptr)},
         {"days", RunsJson(page->days)},
         {"last", RunsJson(page->last)}});
}

void Players(ScoreService& service, const HttpRequest& req, HttpResponse& res) {
  // Out of range is refused, not clamped: limit=51 gets a 400, not 50 names.
  const auto limit = Number(req, "limit", kDefaultNames, 1, kMostNames);
  if (!limit) return Error(res, 400, "limit is out of range");
  const auto names = SearchPlayers(service.Store(), req.get_param_value("prefix"), *limit);
  if (!names) return Error(res, 400, "prefix is not text of at most 100 bytes");
  Reply(res, 200, {{"names", *names}});
}

struct BoardQuery {
  std::string day;  // empty: the all-time table
  int32_t limit = kDefaultRows, offset = 0;
  // Built from the parsed numbers, not the query's text, so limit=020 and limit=20 share one
  // entry. The all-time table with the defaults has the key "/20/0". A new field that changes the
  // answer must be added here, or different tables would share a key.
  std::string Key() const {
    return day + "/" + std::to_string(limit) + "/" + std::to_string(offset);
  }
};

// The table asked for, or why it cannot be read.
std::variant<BoardQuery, std::string> ReadBoardQuery(const HttpRequest& req) {
  const std::string day = req.has_param("day") ? req.get_param_value("day") : "";
  // An empty day= passes as the all-time table, the same as no day at all.
  if (!day.empty() && !DayStart(day)) return "day is not a date (YYYY-MM-DD)";
  const auto limit = Number(req, "limit", kDefaultRows, 1, kMostRows);
  // The upper bound keeps offset + limit within int32_t: 2147483547 + 100 is exactly INT32_MAX.
  const auto offset = Number(req, "offset", 0, 0, INT32_MAX - kMostRows);
  if (!limit || !offset) return "limit or offset is out of range";
  return BoardQuery{day, *limit, *offset};
}

void Board(ScoreService& service, const HttpRequest& req, HttpResponse& res) {
  const auto query = ReadBoardQuery(req);
  if (const auto* refusal = std::get_if<std::string>(&query)) return Error(res, 400, *refusal);
  const BoardQuery& q = std::get<BoardQuery>(query);
  res.status = 200;
  // RunsKept is read before the callback queries the store. A run kept in between moves the count
  // on, so this answer is filed under the older count and not taken for the newer one.
  res.set_content(service.Boards().Get(q.Key(), service.RunsKept(),
                                       [&] {
                                         json entries = json::array();
                                         for (const RankedRun& run :
                                              service.Store().Board(q.day, q.limit, q.offset))
                                           entries.push_back(RunJson(run));
                                         return Dump({{"day", q.day}, {"entries", entries}});
                                       }),
                  kJson);
}

// A table read while its answer is kept: no store, no thread switch.
bool KeptBoard(ScoreService& service, const HttpRequest& req, HttpResponse& res) {
  // False leaves `res` untouched, for a bad query as well as for a table not kept; the 400 and its
  // message come from Board.
  const auto query = ReadBoardQuery(req);
  const auto* q = std::get_if<BoardQuery>(&query);
  if (!q) return false;
  auto kept = service.Boards().Find(q->Key(), service.RunsKept());
  if (!kept) return false;
  res.status = 200;
  res.set_content(std::move(*kept), kJson);
  return true;
}

void Days(ScoreService& service, HttpResponse& res) {
  // "today" follows the service's clock, the same one that Judge uses to open and close a daily
  // challenge.
  Reply(res, 200, {{"today", DayOf(service.Now())}, {"days", service.Store().Days(kMostDays)}});
}

void Run(ScoreService& service, const HttpRequest& req, HttpResponse& res) {
  const auto found = service.Store().Find(req.matches[1].str());
  if (!found) return Error(res, 404, "no such run");
  Reply(res, 200, RunJson(*found));
}

void Recording(ScoreService& service, const HttpRequest& req, HttpResponse& res) {
  const auto recording = service.Store().Recording(req.matches[1].str());
  if (!recording) return Error(res, 404, "no such run");
  // An id's recording does not change, since the store keeps the first one sent under a hash, so
  // caches may hold it for a year (31536000 seconds is 365 days).
  res.set_header("Cache-Control", "public, max-age=31536000, immutable");
  res.set_content(*recording, "application/octet-stream");
}

void Health(ScoreService& service, HttpResponse& res) {
  // An empty problem means healthy; otherwise its text becomes "reason" and the status 503, so a
  // probe need only look at the status.
  const std::string problem = service.Health();
  json body = {{"ok", problem.empty()}, {"gameVersion", service.Options().gameVersion}};
  if (!problem.empty()) body["reason"] = problem;
  Reply(res, problem.empty() ? 200 : 503, body);
}

}  // namespace

// The handlers hold `service` by reference, so it must outlive the router.
void AddScoreRoutes(HttpRouter& router, ScoreService& service) {
  router.Post("/api/runs", [&](const auto& req, auto& res) { Submit(service, req, res); });
  router.Get(kRunPattern, [&](const auto& req, auto& res) { Run(service, req, res); });
  router.Get(std::string(kRunPattern) + "/recording",
             [&](const auto& req, auto& res) { Recording(service, req, res); });
  router.Get("/api/board", [&](const auto& req, auto& res) { Board(service, req, res); });
  router.Quick("/api/board",
               [&](const auto& req, auto& res) { return KeptBoard(service, req, res); });
  router.Get("/api/days", [&](const auto&, auto& res) { Days(service, res); });
  router.Get("/api/player", [&](const auto& req, auto& res) { Player(service, req, res); });
  router.Get("/api/players", [&](const auto& req, auto& res) { Players(service, req, res); });
  router.Get("/api/health", [&](const auto&, auto& res) { Health(service, res); });
  // A store that fails mid-request: say so plainly, never a half answer.
  router.set_exception_handler([](const auto&, auto& res, std::exception_ptr error) {
    // StoreUnavailable is a std::runtime_error, so its catch must stay ahead of the general one,
    // or a store failure would answer 500. The details go to the log; the client gets a fixed
    // sentence.
    try {
      std::rethrow_exception(error);
    } catch (const StoreUnavailable& e) {
      LogLine(std::string("store error: ") + e.what());
      Error(res, 503, "the score store is unavailable");
    } catch (const std::exception& e) {
      LogLine(std::string("internal error: ") + e.what());
      Error(res, 500, "internal error");
    } catch (...) {
      Error(res, 500, "internal error");
    }
  });
  router.set_error_handler([](const auto&, auto& res) {
    // A body is there already when a handler answered through Error; replacing it would lose the
    // specific message.
    if (!res.body.empty()) return;
    if (res.status == 404) return Error(res, 404, "not found");
    if (res.status == 405) return Error(res, 405, "this method is not taken here");
    if (res.status == 413) return Error(res, 413, "the request is larger than this server takes");
    if (res.status == 431) return Error(res, 431, "the request's header is too large");
    if (res.status == 503) return Error(res, 503, "the server is busy; try again later");
    Error(res, res.status, "the request was refused");
  });
}
