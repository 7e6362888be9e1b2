// The server's log: one line an event on standard error (journald takes it),
// each starting with the time in UTC. Never a recording or a header's value.
#pragma once

#include <string>
#include <string_view>

void LogLine(std::string_view text);
// `text` with control characters and bytes past ASCII escaped (\xHH), cut
// at `most` characters: what a client sends cannot forge a line.
std::string Printable(std::string_view text, size_t most = 200);
