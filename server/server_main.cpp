#include "server/server_main.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <thread>

#include "server/http/http_server.h"
#include "server/live/live_games.h"
#include "server/live/live_replay.h"
#include "server/live/live_routes.h"
#include "server/run_as_user.h"
#include "server/score_api.h"
#include "server/score_service.h"
#include "server/server_log.h"
#include "server/server_options.h"
#include "server/site_routes.h"
#include "server/sqlite_backup.h"
#include "server/verifier_worker.h"

namespace {

constexpr size_t kBodyAllowance = 4096;   // for the rest of a request past its recording
constexpr size_t kSpareDescriptors = 64;  // for the store, the site's files, the log
constexpr size_t kQueuedPerLane = 4;
constexpr std::string_view kBackupCommand = "backup";

// SIGINT and SIGTERM stop the server between requests: a run being stored
// finishes, so what was acknowledged stays acknowledged.
// They are blocked before any thread starts, so that only sigwait takes them.
sigset_t BlockStopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  return signals;
}

std::thread StopOnSignal(HttpServer& server, sigset_t signals) {
  return std::thread([&server, signals] {
    int got = 0;
    sigwait(&signals, &got);
    server.Stop();
  });
}

// As many connections as descriptors allow: the soft limit raised to the
// hard one, the connection limit kept below it.
HttpLimits WithinDescriptors(HttpLimits limits) {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0) return limits;
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
  getrlimit(RLIMIT_NOFILE, &files);
  const size_t most = files.rlim_cur > kSpareDescriptors ? files.rlim_cur - kSpareDescriptors : 1;
  if (limits.maxConnections > most) {
    LogLine("at most " + std::to_string(most) + " connections: the descriptor limit");
    limits.maxConnections = most;
  }
  return limits;
}

HttpLimits LimitsFor(const ServerOptions& options, const ServiceOptions& service) {
  HttpLimits limits = options.http;
  limits.maxBodyBytes = service.maxRecordingBytes + kBodyAllowance;
  if (options.behindProxy) limits.maxConnectionsPerAddress = 0;  // every peer is the proxy
  return WithinDescriptors(limits);
}

// Binding comes first (as root, a low port), then the switch to --user, and
// only then are the store and the site opened: their files are the user's.
int Serve(const ServerOptions& options, size_t lanes, ServiceOptions serviceOptions,
          bool liveReplays) {
  const sigset_t signals = BlockStopSignals();
  HttpRouter router;
  HttpServer server(router, LimitsFor(options, serviceOptions));
  if (const std::string error = server.Listen(options.host, options.port); !error.empty()) {
    std::cerr << "quenk-server: " << error << "\n";
    return 1;
  }
  if (!options.user.empty())
    if (const std::string error = RunAsUser(options.user); !error.empty()) {
      std::cerr << "quenk-server: " << error << "\n";
      return 1;
    }
  std::unique_ptr<ScoreStore> store;
  try {
    store = OpenScoreStore(options.db);
  } catch (const std::exception& e) {
    std::cerr << "quenk-server: " << e.what() << "\n";
    return 1;
  }
  ScoreService service(*store, VerifierWorkerLanes(lanes, options.maxReplaySeconds),
                       serviceOptions);
  AddScoreRoutes(router, service);
  LiveOptions liveOptions;
  if (liveReplays) liveOptions.workerCommand = {"/proc/self/exe", kLiveReplayFlag};
  LiveGames live(service, liveOptions, OpenLiveShare(options.db));
  AddLiveRoutes(router, live, service);
  AddLeaderboardRoutes(router);
  if (!options.site.empty() && !ServeWebVersion(router, options.site)) {
    std::cerr << "quenk-server: cannot serve the web version from " << options.site << "\n";
    return 1;
  }
  std::thread stopper = StopOnSignal(server, signals);
  std::cout << "quenk-server: listening on http://" << options.host << ":" << server.port() << "/"
            << std::endl;
  server.Run();
  stopper.join();
  return 0;
}

}  // namespace

namespace {

// quenk-server backup FILE [--db WHERE]: a consistent copy of a SQLite
// store, servers running on it or not.
int RunBackup(int argc, char** argv) {
  std::string error;
  // The options after FILE, read as a command line of their own.
  const std::optional<ServerOptions> options = ParseServerOptions(argc - 2, argv + 2, error);
  if (!options) {
    std::cerr << "quenk-server: " << error << "\nTry 'quenk-server --help'.\n";
    return 2;
  }
  error = BackupSqliteStore(options->db, argv[2]);
  if (!error.empty()) {
    std::cerr << "quenk-server: no backup: " << error << "\n";
    return 1;
  }
  std::cout << "quenk-server: " << options->db << " copied into " << argv[2] << std::endl;
  return 0;
}

}  // namespace

int RunServer(int argc, char** argv, const VerifierMaker& makeVerifier, const char* gameVersion,
              LiveWorkerMain liveWorker) {
  if (argc > 1 && std::string_view(argv[1]) == kVerifierWorkerFlag)
    return RunVerifierWorker(argc, argv, makeVerifier);
  if (argc > 1 && std::string_view(argv[1]) == kLiveReplayFlag && liveWorker)
    return RunLiveReplayWorker(liveWorker);
  if (argc > 2 && std::string_view(argv[1]) == kBackupCommand) return RunBackup(argc, argv);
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
  // A log line to a reader that has gone must not end the server.
  signal(SIGPIPE, SIG_IGN);
  if (geteuid() == 0 && options->user.empty()) {
    std::cerr << "quenk-server: will not run as root; give --user NAME to run as NAME once "
                 "the port is bound\n";
    return 1;
  }
  ServiceOptions serviceOptions;
  serviceOptions.gameVersion = gameVersion;
  serviceOptions.rates = options->rates;
  serviceOptions.behindProxy = options->behindProxy;
  serviceOptions.maxRunAgeSeconds = options->maxRunAgeDays * 86400;
  serviceOptions.maxReplaySeconds = options->maxReplaySeconds;
  const size_t lanes = options->verifiers;
  // A network holds at most one replay per lane and leaves a lane to others.
  serviceOptions.queue = {.waiting = kQueuedPerLane * lanes,
                          .perBlock = lanes,
                          .runningPerBlock = std::max<size_t>(1, lanes - 1)};
  return Serve(*options, lanes, serviceOptions, liveWorker != nullptr);
}
