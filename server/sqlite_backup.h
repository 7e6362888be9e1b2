// A consistent copy of a SQLite store while servers keep writing to it
// (SQLite's online backup), for `quenk-server backup FILE`.
#pragma once

#include <string>

// Copies the store at `from` into the new file `to`, which must not be there:
// the copy is written beside it, synced, and only then given its name, so
// `to` is whole or absent. Empty on success, else why not (one line).
std::string BackupSqliteStore(const std::string& from, const std::string& to);
