/*
 * Looks up the named user, drops supplementary groups, group id and user id in that order, then
 * checks that root cannot be regained.
 */
#include "server/run_as_user.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

std::string RunAsUser(const std::string& name) {
  passwd entry{}, *found = nullptr;
  std::vector<char> text(16384);
  // An unknown name can return 0 with `found` left null, so both are tested.
  if (getpwnam_r(name.c_str(), &entry, text.data(), text.size(), &found) != 0 || !found)
    return "no such user: " + name;
  if (geteuid() != 0)
    return found->pw_uid == geteuid() ? "" : "only root can switch to another user";
  if (found->pw_uid == 0) return "--user names root";
  const gid_t group = found->pw_gid;
  // Groups first, then the group, then the user: after setuid none could change.
  if (setgroups(1, &group) != 0 || setgid(group) != 0 || setuid(found->pw_uid) != 0)
    return "cannot switch to " + name + ": " + std::strerror(errno);
  if (setuid(0) == 0) return "could switch back to root";
  return "";
}
