#include "tests/server/test_postgres.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <pqxx/pqxx>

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
  static std::atomic<int> counter{0};
  const std::string name =
      "quenk_test_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
  pqxx::connection connection(*url);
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
