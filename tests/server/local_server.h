// The score server in this process, on 127.0.0.1, over a fresh SQLite
// store, with a client for it: for the tests of the API and the pages.
#pragma once

#include <httplib.h>

#include <map>
#include <memory>
#include <thread>

#include "server/http/http_server.h"
#include "server/score_service.h"
#include "tests/server/store_location.h"

class LocalServer {
 public:
  static constexpr size_t kMaxRecording = 2000;

  // The limits' body size is set from kMaxRecording.
  LocalServer(RunVerifier verifier, const std::string& gameVersion, HttpLimits limits = {});
  ~LocalServer();

  // Sends as a player's client does: with the secret the answer that
  // claimed `name` gave, once there is one.
  httplib::Result Submit(const std::string& recording, const std::string& name);
  // Sends with `secret` (none when empty), whatever the name's.
  httplib::Result SubmitWith(const std::string& recording, const std::string& name,
                             const std::string& secret);
  httplib::Client& client() { return *client_; }
  ScoreStore& store() { return *store_; }
  const std::string& folder() const { return location_.folder; }
  int port() const { return port_; }

 private:
  StoreLocation location_;
  std::unique_ptr<ScoreStore> store_;
  ScoreService service_;
  HttpRouter router_;
  std::unique_ptr<HttpServer> server_;
  int port_ = 0;
  std::thread thread_;
  std::unique_ptr<httplib::Client> client_;
  std::map<std::string, std::string> secrets_;  // name -> secret
};
