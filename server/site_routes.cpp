#include "server/site_routes.h"

#include <httplib.h>

#include "server/site_files.h"

namespace {

// The web version's page, as served here, loads the submission panel too;
// the page in the folder stays as built.
constexpr std::string_view kSubmitScript = "<script src=\"/scores/submit.js\"></script>\n";

const char* TypeOf(std::string_view name) {
  if (name.ends_with(".html")) return "text/html; charset=utf-8";
  if (name.ends_with(".js")) return "text/javascript; charset=utf-8";
  if (name.ends_with(".css")) return "text/css; charset=utf-8";
  return "application/octet-stream";
}

void InjectSubmitScript(const httplib::Request& req, httplib::Response& res) {
  if (req.path != "/" && req.path != "/index.html") return;
  const size_t end = res.body.rfind("</body>");
  res.body.insert(end == std::string::npos ? res.body.size() : end, kSubmitScript);
}

void SendSiteFile(const SiteFile& file, httplib::Response& res) {
  res.set_content(std::string(file.body), TypeOf(file.name));
  res.set_header("Content-Security-Policy",
                 "default-src 'self'; script-src 'self'; style-src 'self'");
}

}  // namespace

void AddLeaderboardRoutes(httplib::Server& server) {
  server.Get("/scores", [](const auto&, auto& res) { res.set_redirect("/scores/"); });
  for (const SiteFile& file : SiteFiles()) {
    const std::string path = "/scores/" + std::string(file.name == "index.html" ? "" : file.name);
    server.Get(path, [&file](const auto&, auto& res) { SendSiteFile(file, res); });
    // A player's page, one for every name: the page reads the name from its address.
    if (file.name == "player.html")
      server.Get("/players/(.*)", [&file](const auto&, auto& res) { SendSiteFile(file, res); });
  }
}

bool ServeWebVersion(httplib::Server& server, const std::string& dir) {
  if (!server.set_mount_point("/", dir)) return false;
  server.set_file_extension_and_mimetype_mapping("wasm", "application/wasm");
  server.set_file_request_handler(InjectSubmitScript);
  return true;
}
