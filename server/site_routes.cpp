#include "server/site_routes.h"

#include <strings.h>
#include <memory>

#include "server/http/http_router.h"
#include "server/server_log.h"
#include "server/site_files.h"
#include "server/site_folder.h"

namespace {

constexpr const char* kLeaderboardPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self'; frame-ancestors 'none'";
// The web version's page has inline scripts and styles of its own: the
// policy forbids framing only.
constexpr const char* kWebVersionPolicy = "frame-ancestors 'none'";

struct Type {
  std::string_view extension, type;
};
constexpr Type kTypes[] = {
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".wasm", "application/wasm"},
    {".json", "application/json"},
    {".webmanifest", "application/manifest+json"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".ico", "image/x-icon"},
    {".txt", "text/plain; charset=utf-8"},
};

std::string_view TypeOf(std::string_view name) {
  if (name.empty() || name.ends_with('/')) return kTypes[0].type;  // its index.html
  for (const Type& type : kTypes)
    if (name.ends_with(type.extension)) return type.type;
  return "application/octet-stream";
}

// A separator or a NUL percent-encoded into one part of a path: no file of
// the site is named so, and a later decoding could read it as a separator.
bool HasEncodedSeparator(std::string_view target) {
  target = target.substr(0, target.find('?'));
  for (size_t at = target.find('%'); at != std::string_view::npos; at = target.find('%', at + 1)) {
    const std::string_view code = target.substr(at + 1, 2);
    if (code.size() == 2 &&
        (!strncasecmp(code.data(), "2f", 2) || !strncasecmp(code.data(), "5c", 2) || code == "00"))
      return true;
  }
  return false;
}

bool ServeFile(const SiteFolder& site, const HttpRequest& req, HttpResponse& res) {
  if (HasEncodedSeparator(req.target)) {
    LogLine("refused " + req.remote_addr + ": an encoded separator or NUL in the path");
    return false;
  }
  std::optional<std::string> body = site.Read(req.path);
  if (!body) return false;
  res.set_content(std::move(*body), TypeOf(req.path));
  res.set_header("Content-Security-Policy", kWebVersionPolicy);
  return true;
}

void SendSiteFile(const SiteFile& file, HttpResponse& res) {
  res.set_content(std::string(file.body), TypeOf(file.name));
  res.set_header("Content-Security-Policy", kLeaderboardPolicy);
}

}  // namespace

void AddLeaderboardRoutes(HttpRouter& router) {
  router.Get("/scores", [](const auto&, auto& res) { res.set_redirect("/scores/"); });
  router.Get("/live", [](const auto&, auto& res) { res.set_redirect("/live/"); });
  for (const SiteFile& file : SiteFiles()) {
    const std::string path = "/scores/" + std::string(file.name == "index.html" ? "" : file.name);
    router.Get(path, [&file](const auto&, auto& res) { SendSiteFile(file, res); });
    // A player's page, one for every name: the page reads the name from its address.
    if (file.name == "player.html")
      router.Get("/players/(.*)", [&file](const auto&, auto& res) { SendSiteFile(file, res); });
    // The games being played, each a link to the viewer.
    if (file.name == "live.html")
      router.Get("/live/", [&file](const auto&, auto& res) { SendSiteFile(file, res); });
  }
}

bool ServeWebVersion(HttpRouter& router, const std::string& dir) {
  auto site = SiteFolder::Open(dir);
  if (!site) return false;
  auto shared = std::make_shared<SiteFolder>(std::move(*site));
  router.set_fallback(
      [shared](const HttpRequest& req, HttpResponse& res) { return ServeFile(*shared, req, res); });
  return true;
}
