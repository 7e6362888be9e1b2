#include "server/server_main.h"

#include <httplib.h>
#include <signal.h>

#include <cstdio>
#include <iostream>
#include <thread>

#include "server/score_api.h"
#include "server/score_service.h"
#include "server/server_options.h"
#include "server/site_routes.h"
#include "server/verifier_worker.h"

namespace {

constexpr size_t kBodyAllowance = 4096;  // for the rest of a request past its recording
constexpr size_t kQueuedPerLane = 4;

// SIGINT and SIGTERM stop the server between requests: a run being stored
// finishes, so what was acknowledged stays acknowledged.
std::thread StopOnSignal(httplib::Server& server) {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  return std::thread([&server, signals] {
    int got = 0;
    sigwait(&signals, &got);
    server.stop();
  });
}

int Serve(const ServerOptions& options, ScoreService& service) {
  httplib::Server server;
  server.set_payload_max_length(service.Options().maxRecordingBytes + kBodyAllowance);
  server.set_tcp_nodelay(true);  // small answers: no waiting for delayed acknowledgements
  AddScoreRoutes(server, service);
  AddLeaderboardRoutes(server);
  if (!options.site.empty() && !ServeWebVersion(server, options.site)) {
    std::cerr << "quenk-server: cannot serve the web version from " << options.site << "\n";
    return 1;
  }
  const int port = options.port == 0
                       ? server.bind_to_any_port(options.host)
                       : (server.bind_to_port(options.host, options.port) ? options.port : -1);
  if (port < 0) {
    std::cerr << "quenk-server: cannot listen on " << options.host << ":" << options.port << "\n";
    return 1;
  }
  std::thread stopper = StopOnSignal(server);
  std::cout << "quenk-server: listening on http://" << options.host << ":" << port << "/"
            << std::endl;
  server.listen_after_bind();
  stopper.join();
  return 0;
}

}  // namespace

int RunServer(int argc, char** argv, const VerifierMaker& makeVerifier, const char* gameVersion) {
  if (argc > 1 && std::string_view(argv[1]) == kVerifierWorkerFlag)
    return RunVerifierWorker(argc, argv, makeVerifier);
  std::string error;
  const std::optional<ServerOptions> options = ParseServerOptions(argc, argv, error);
  if (!options) {
    std::cerr << "quenk-server: " << error << "\nTry 'quenk-server --help'.\n";
    return 2;
  }
  if (options->help) {
    std::cout << kServerHelp;
    return 0;
  }
  std::unique_ptr<ScoreStore> store;
  try {
    store = OpenScoreStore(options->db);
  } catch (const std::exception& e) {
    std::cerr << "quenk-server: " << e.what() << "\n";
    return 1;
  }
  ServiceOptions serviceOptions;
  serviceOptions.gameVersion = gameVersion;
  serviceOptions.rates = options->rates;
  serviceOptions.behindProxy = options->behindProxy;
  serviceOptions.maxReplaySeconds = options->maxReplaySeconds;
  const size_t lanes = options->verifiers;
  // A network holds at most one replay per lane and leaves a lane to others.
  serviceOptions.queue = {.waiting = kQueuedPerLane * lanes,
                          .perBlock = lanes,
                          .runningPerBlock = std::max<size_t>(1, lanes - 1)};
  ScoreService service(*store, VerifierWorkerLanes(lanes, options->maxReplaySeconds),
                       serviceOptions);
  return Serve(*options, service);
}
