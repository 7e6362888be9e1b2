/*
 * Runs the score service behind a real HTTP server on a thread of its own and talks to it through
 * one client. The constructor builds from the store up to the routes, listens, and only then
 * starts the thread and the client, so the port is known and open before the first request. Submit
 * adds the memory of secrets to what SubmitWith sends.
 */
#include "tests/server/local_server.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "server/score_api.h"
#include "server/site_routes.h"

namespace {

ServiceOptions Options(const std::string& gameVersion) {
  ServiceOptions options;
  options.gameVersion = gameVersion;
  options.maxRecordingBytes = LocalServer::kMaxRecording;
  options.rates = {1000, 1000, 1000, 1000};
  return options;
}

}  // namespace

LocalServer::LocalServer(RunVerifier verifier, const std::string& gameVersion, HttpLimits limits)
    : location_(*StoreLocation::Make(StoreKind::Sqlite)),
      store_(OpenScoreStore(location_.where)),
      service_(*store_, std::move(verifier), Options(gameVersion)) {
  // The HTTP layer admits 2100 bytes and the service is set to 2000, whatever body size the
  // caller's limits held.
  limits.maxBodyBytes = kMaxRecording + 100;
  AddScoreRoutes(router_, service_);
  AddLeaderboardRoutes(router_);
  ServeWebVersion(router_, location_.folder);
  server_ = std::make_unique<HttpServer>(router_, limits);
  // Port 0 lets the system pick a free one, read back below.
  if (!server_->Listen("127.0.0.1", 0).empty()) throw std::runtime_error("cannot listen");
  port_ = server_->port();
  thread_ = std::thread([this] { server_->Run(); });
  client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
}

LocalServer::~LocalServer() {
  server_->Stop();
  thread_.join();
}

httplib::Result LocalServer::Submit(const std::string& recording, const std::string& name) {
  // An unknown name gets an empty entry here, which SubmitWith sends as no header.
  auto result = SubmitWith(recording, name, secrets_[name]);
  if (result && (result->status == 200 || result->status == 201)) {
    const auto body = nlohmann::json::parse(result->body);
    if (body.contains("secret")) secrets_[name] = body["secret"];
  }
  return result;
}

httplib::Result LocalServer::SubmitWith(const std::string& recording, const std::string& name,
                                        const std::string& secret) {
  httplib::Headers headers;
  if (!secret.empty()) headers.emplace("X-Quenk-Secret", secret);
  return client_->Post("/api/runs?name=" + httplib::detail::encode_query_param(name), headers,
                       recording, "application/octet-stream");
}
