// Runs a piece of a test where permission bits count. Root ignores them, so
// as root the piece runs in a forked child that has become `nobody`.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// What `body` returned, or nothing when the child could not drop root or
// died. Without root the body simply runs here.
std::optional<int32_t> RunUnprivileged(const std::function<int32_t()>& body);

inline constexpr uid_t kNobody = 65534;

// The same as user (and group) `user`, in a forked child; needs root.
std::optional<int32_t> RunAsUser(uid_t user, const std::function<int32_t()>& body);

// Gives `path` to the user the body runs as, so that only the mode bits
// decide what it may do there (nothing to do without root).
void HandOverToUnprivileged(const std::string& path);

// Makes this process `nobody` for good (for a forked child); true when it is
// no longer root, or never was.
bool BecomeUnprivileged();
