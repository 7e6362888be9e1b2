#include "server/score_api.h"

#include <httplib.h>

#include <charconv>
#include <nlohmann/json.hpp>

#include "server/calendar_day.h"
#include "server/client_address.h"
#include "server/score_service.h"

namespace {

using nlohmann::json;

constexpr int32_t kDefaultRows = 20, kMostRows = 100, kMostDays = 366;
constexpr const char* kJson = "application/json";
const char* const kRunPattern = "/api/runs/([0-9a-f]{64})";

void Reply(httplib::Response& res, int status, const json& body) {
  res.status = status;
  // Replacement characters rather than an exception for a name that
  // somehow holds invalid UTF-8 (it was checked on the way in).
  res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), kJson);
}

void Error(httplib::Response& res, int status, const std::string& message) {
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
std::optional<int32_t> Number(const httplib::Request& req, const char* key, int32_t fallback,
                              int32_t low, int32_t high) {
  if (!req.has_param(key)) return fallback;
  const std::string text = req.get_param_value(key);
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
    return std::nullopt;
  return value;
}

void Submit(ScoreService& service, const httplib::Request& req, httplib::Response& res) {
  if (!req.has_param("name")) return Error(res, 400, "the name is missing (?name=...)");
  const SubmitResult result = service.Submit(req.body, req.get_param_value("name"),
                                             ClientAddress(req, service.Options().behindProxy));
  if (result.retryAfter > 0) res.set_header("Retry-After", std::to_string(result.retryAfter));
  if (!result.run) return Error(res, result.status, result.error);
  json body = RunJson(*result.run);
  body["added"] = result.status == 201;
  Reply(res, result.status, body);
}

void Board(ScoreService& service, const httplib::Request& req, httplib::Response& res) {
  const std::string day = req.has_param("day") ? req.get_param_value("day") : "";
  if (!day.empty() && !DayStart(day)) return Error(res, 400, "day is not a date (YYYY-MM-DD)");
  const auto limit = Number(req, "limit", kDefaultRows, 1, kMostRows);
  const auto offset = Number(req, "offset", 0, 0, INT32_MAX - kMostRows);
  if (!limit || !offset) return Error(res, 400, "limit or offset is out of range");
  json entries = json::array();
  for (const RankedRun& run : service.Store().Board(day, *limit, *offset))
    entries.push_back(RunJson(run));
  Reply(res, 200, {{"day", day}, {"entries", entries}});
}

void Days(ScoreService& service, httplib::Response& res) {
  Reply(res, 200, {{"today", DayOf(service.Now())}, {"days", service.Store().Days(kMostDays)}});
}

void Run(ScoreService& service, const httplib::Request& req, httplib::Response& res) {
  const auto found = service.Store().Find(req.matches[1].str());
  if (!found) return Error(res, 404, "no such run");
  Reply(res, 200, RunJson(*found));
}

void Recording(ScoreService& service, const httplib::Request& req, httplib::Response& res) {
  const auto recording = service.Store().Recording(req.matches[1].str());
  if (!recording) return Error(res, 404, "no such run");
  res.set_header("Cache-Control", "public, max-age=31536000, immutable");
  res.set_content(*recording, "application/octet-stream");
}

void Health(ScoreService& service, httplib::Response& res) {
  const std::string problem = service.Health();
  json body = {{"ok", problem.empty()}, {"gameVersion", service.Options().gameVersion}};
  if (!problem.empty()) body["reason"] = problem;
  Reply(res, problem.empty() ? 200 : 503, body);
}

}  // namespace

void AddScoreRoutes(httplib::Server& server, ScoreService& service) {
  server.Post("/api/runs", [&](const auto& req, auto& res) { Submit(service, req, res); });
  server.Get(kRunPattern, [&](const auto& req, auto& res) { Run(service, req, res); });
  server.Get(std::string(kRunPattern) + "/recording",
             [&](const auto& req, auto& res) { Recording(service, req, res); });
  server.Get("/api/board", [&](const auto& req, auto& res) { Board(service, req, res); });
  server.Get("/api/days", [&](const auto&, auto& res) { Days(service, res); });
  server.Get("/api/health", [&](const auto&, auto& res) { Health(service, res); });
  // A store that fails mid-request: say so plainly, never a half answer.
  server.set_exception_handler([](const auto&, auto& res, std::exception_ptr error) {
    try {
      std::rethrow_exception(error);
    } catch (const StoreUnavailable&) {
      Error(res, 503, "the score store is unavailable");
    } catch (...) {
      Error(res, 500, "internal error");
    }
  });
  server.set_error_handler([](const auto&, auto& res) {
    if (!res.body.empty()) return;
    if (res.status == 404) return Error(res, 404, "not found");
    if (res.status == 413) return Error(res, 413, "the request is larger than this server takes");
    Error(res, res.status, "the request was refused");
  });
}
