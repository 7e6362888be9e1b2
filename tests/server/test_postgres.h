// The throwaway PostgreSQL cluster that scripts/with-postgres starts for the
// tests (QUENK_TEST_POSTGRES_STATE names its state folder).
#pragma once

#include <optional>
#include <string>
#include <vector>

// The URL of a new, empty database of that cluster, or nothing when no
// cluster runs (the test then skips).
std::optional<std::string> FreshPostgresDatabase();

// Stops the cluster and starts it again (same port, same data).
bool RestartPostgres();

// The processes of that cluster (the postmaster and its children), to stop
// and continue it; empty when none runs.
std::vector<int> PostgresProcesses();
