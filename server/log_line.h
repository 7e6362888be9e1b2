// The server's log: one line per event on standard error (journald takes
// it), never a recording's contents or a secret.
#pragma once

#include <string_view>

// Writes "quenk-server: <line>" and a newline in one write, so that lines
// from threads at once never interleave.
void LogLine(std::string_view line);
