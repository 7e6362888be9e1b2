// A run's identity: the game its recording holds (verify/run_identity.h), in
// lower-case hex, so that the same game sent twice, in whatever bytes, is the
// same run. Bytes that hold no playable game have their own SHA-256 instead.
#pragma once

#include <string>
#include <string_view>

std::string RunHash(std::string_view recording);

// True for 64 lower-case hex digits, the only ids the API accepts.
bool IsRunHash(std::string_view text);
