// Walks the path one name at a time from directory descriptors, so that each
// symbolic link met is judged in the directory it sits in, and nothing can
// be swapped in between the judging and the use.
#include "platform/saves/hiscore_place.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <string_view>

namespace {

constexpr int kLinkLimit = 40;            // as many links as the kernel follows
constexpr int kMakeAttempts = 100;        // folders made, and gone again, on the way
constexpr mode_t kMadeFolderMode = 0700;  // as the XDG rules ask for folders they make
constexpr const char* kRefusedLink = "a symbolic link that is not followed here";
constexpr const char* kUntrustedFolder = "a folder of someone else's that others may write";

#ifdef O_PATH
constexpr int kDirectoryFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// The names of a path, "." and empty ones left out.
std::deque<std::string> NamesOf(std::string_view path) {
  std::deque<std::string> names;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    if (!name.empty() && name != ".") names.emplace_back(name);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return names;
}

bool IsShared(const struct stat& directory) {
  return (directory.st_mode & S_ISVTX) != 0 && (directory.st_mode & S_IWOTH) != 0;
}

// The kernel's rule (fs.protected_symlinks): in a sticky world-writable
// directory only a link of the follower's own or of the directory's owner.
bool MayFollow(int directory, const struct stat& link) {
  struct stat status {};
  if (fstat(directory, &status) != 0) return false;
  return !IsShared(status) || link.st_uid == geteuid() || link.st_uid == status.st_uid;
}

std::string ReadLink(int directory, const std::string& name, const struct stat& link) {
  std::string target(static_cast<size_t>(link.st_size) + 1, '\0');
  const ssize_t length = readlinkat(directory, name.c_str(), target.data(), target.size());
  if (length <= 0 || static_cast<size_t>(length) >= target.size()) return {};
  target.resize(static_cast<size_t>(length));
  return target;
}

void Replace(int& fd, int by) {
  if (fd >= 0) close(fd);
  fd = by;
}

// Puts the names a link leads to in front of the rest, from "/" for an
// absolute one; false for a link not to be followed, or one too many.
bool FollowLink(int& directory, const std::string& name, const struct stat& link, int& links,
                std::deque<std::string>& names) {
  const std::string target = ReadLink(directory, name, link);
  if (++links > kLinkLimit || !MayFollow(directory, link) || target.empty()) return false;
  if (target[0] == '/') Replace(directory, open("/", kDirectoryFlags));
  std::deque<std::string> more = NamesOf(target);
  names.insert(names.begin(), more.begin(), more.end());
  return true;
}

int OpenStart(const std::string& path) {
  return open(!path.empty() && path[0] == '/' ? "/" : ".", kDirectoryFlags);
}

// A folder to go through or keep files in: the player's own, one that
// nobody but its owner may write, or a shared one (whose links and files
// are judged as such). In any other, someone else may put a link of their
// choosing under any name.
bool Trusted(int directory) {
  struct stat status {};
  if (fstat(directory, &status) != 0) return false;
  return status.st_uid == geteuid() || (status.st_mode & (S_IWGRP | S_IWOTH)) == 0 ||
         IsShared(status);
}

bool Found(SavePlace& place, int directory, const std::string& name) {
  struct stat status {};
  if (fstat(directory, &status) != 0) {
    close(directory);
    return false;
  }
  Replace(place.directory, directory);
  place.name = name;
  place.shared = IsShared(status);
  return true;
}

}  // namespace

SavePlace::~SavePlace() {
  if (directory >= 0) close(directory);
}

bool FindSavePlace(const std::string& path, SavePlace& place) {
  int directory = OpenStart(path);
  std::deque<std::string> names = NamesOf(path);
  int links = 0;
  while (directory >= 0 && !names.empty()) {
    const std::string name = names.front();
    names.pop_front();
    struct stat status {};
    if (fstatat(directory, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      // A missing last name is a file the save makes.
      if (names.empty() && errno == ENOENT) return Found(place, directory, name);
      break;
    }
    if (S_ISLNK(status.st_mode)) {
      if (!FollowLink(directory, name, status, links, names)) break;
    } else if (names.empty()) {
      return Found(place, directory, name);
    } else {
      Replace(directory, openat(directory, name.c_str(), kDirectoryFlags | O_NOFOLLOW));
    }
  }
  if (directory >= 0) close(directory);
  return false;
}

int OpenDataFolder(const std::string& path, std::string& reason) {
  int directory = OpenStart(path);
  std::deque<std::string> names = NamesOf(path);
  int links = 0;
  reason.clear();
  for (int made = 0; directory >= 0 && reason.empty() && made <= kMakeAttempts;) {
    if (!Trusted(directory)) {
      reason = kUntrustedFolder;
    } else if (names.empty()) {
      return directory;
    } else if (struct stat status{};
               fstatat(directory, names.front().c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      // A missing folder is made, then looked at again.
      if (errno != ENOENT ||
          (mkdirat(directory, names.front().c_str(), kMadeFolderMode) != 0 && errno != EEXIST)) {
        reason = std::strerror(errno);
      }
      ++made;
    } else if (S_ISLNK(status.st_mode)) {
      const std::string name = names.front();
      names.pop_front();
      if (!FollowLink(directory, name, status, links, names)) {
        reason = MayFollow(directory, status) ? std::strerror(ELOOP) : kRefusedLink;
      }
    } else {
      Replace(directory, openat(directory, names.front().c_str(), kDirectoryFlags | O_NOFOLLOW));
      names.pop_front();
    }
  }
  if (reason.empty()) reason = std::strerror(directory < 0 ? errno : ELOOP);
  if (directory >= 0) close(directory);
  return -1;
}
