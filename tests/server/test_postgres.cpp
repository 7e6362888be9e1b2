/*
 * Finds the test cluster through the folder that QUENK_TEST_POSTGRES_STATE names, then makes
 * databases in it, restarts it through the script or lists its processes. The folder's url file
 * gives the address to connect to, and its cluster file the directory that holds the data. Both
 * are read anew on each call, so only the name counter lives on between calls. An unset variable
 * gives an empty result or false, not an error.
 */
#include "tests/server/test_postgres.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pqxx/pqxx>
#include <sstream>

namespace {

std::optional<std::string> State() {
  const char* state = std::getenv("QUENK_TEST_POSTGRES_STATE");
  if (!state || !*state) return std::nullopt;
  return std::string(state);
}

std::optional<std::string> ClusterUrl() {
  const auto state = State();
  if (!state) return std::nullopt;
  std::ifstream in(*state + "/url");
  std::string url;
  if (!std::getline(in, url) || url.empty()) return std::nullopt;
  return url;
}

}  // namespace

std::optional<std::string> FreshPostgresDatabase() {
  const auto url = ClusterUrl();
  if (!url) return std::nullopt;
  // The process id keeps test programs running side by side apart, and the counter keeps calls
  // within one program apart: process 812 gets quenk_test_812_0, then quenk_test_812_1.
  static std::atomic<int> counter{0};
  const std::string name =
      "quenk_test_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
  pqxx::connection connection(*url);
  // PostgreSQL refuses CREATE DATABASE and DROP DATABASE inside a transaction block, so the
  // statements run without one.
  pqxx::nontransaction tx(connection);
  tx.exec("DROP DATABASE IF EXISTS " + tx.quote_name(name));
  tx.exec("CREATE DATABASE " + tx.quote_name(name));
  return url->substr(0, url->rfind('/') + 1) + name;
}

bool RestartPostgres() {
  const auto state = State();
  if (!state) return false;
  const std::string command =
      std::string(QUENK_SOURCE_DIR) + "/scripts/with-postgres restart '" + *state + "'";
  return std::system(command.c_str()) == 0;
}

std::vector<int> PostgresProcesses() {
  const auto state = State();
  std::string cluster;
  if (!state || !std::getline(std::ifstream(*state + "/cluster"), cluster)) return {};
  int postmaster = 0;
  if (!(std::ifstream(cluster + "/data/postmaster.pid") >> postmaster)) return {};
  std::vector<int> pids{postmaster};
  // Only direct children are matched, which is enough because the postmaster forks its backends
  // and helpers itself.
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    // A process may end between the listing and this read; such entries are passed over.
    if (!std::getline(stat, line)) continue;
    // "pid (name) state ppid ...": the name may hold spaces, not ')'.
    std::istringstream rest(line.substr(line.rfind(')') + 1));
    char status = 0;
    int parent = 0;
    if (rest >> status >> parent && parent == postmaster)
      pids.push_back(std::stoi(entry.path().filename().string()));
  }
  return pids;
}
