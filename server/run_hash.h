// A run's identity: the SHA-256 of its recording, in lower-case hex. The same
// recording submitted twice is the same run.
#pragma once

#include <string>
#include <string_view>

std::string RunHash(std::string_view recording);

// True for 64 lower-case hex digits, the only ids the API accepts.
bool IsRunHash(std::string_view text);
