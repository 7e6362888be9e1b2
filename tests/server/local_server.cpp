#include "tests/server/local_server.h"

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
  limits.maxBodyBytes = kMaxRecording + 100;
  AddScoreRoutes(router_, service_);
  AddLeaderboardRoutes(router_);
  ServeWebVersion(router_, location_.folder);
  server_ = std::make_unique<HttpServer>(router_, limits);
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
  return client_->Post("/api/runs?name=" + httplib::detail::encode_query_param(name), recording,
                       "application/octet-stream");
}
