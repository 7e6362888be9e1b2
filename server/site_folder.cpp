/*
 * Reads files for the web version from beneath one folder, which is held open as a descriptor.
 * Read checks the path as text through Relative, opens it through OpenBeneath, where the kernel
 * enforces the same bounds, and accepts the result only if it is a regular file. OpenByParts does
 * the opening where openat2 cannot be used.
 */
#include "server/site_folder.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace {

// Never blocks on a FIFO someone left in the folder; read-only, not inherited.
constexpr int kFileFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// The path's parts, or nothing when one is empty, ".", ".." or holds a NUL
// or a backslash.
std::optional<std::string> Relative(std::string_view path) {
  if (!path.starts_with('/')) return std::nullopt;
  std::string relative(path.substr(1));
  if (relative.empty() || relative.ends_with('/')) relative += "index.html";
  // The length is given because the literal starts with a NUL, which would otherwise end it at
  // once.
  if (relative.find_first_of(std::string_view("\0\\", 2)) != std::string::npos) return std::nullopt;
  for (size_t start = 0; start <= relative.size();) {
    const size_t end = std::min(relative.find('/', start), relative.size());
    const std::string_view part = std::string_view(relative).substr(start, end - start);
    // "/a//" has become "a//index.html" by now and is refused for its empty middle part.
    if (part.empty() || part == "." || part == "..") return std::nullopt;
    start = end + 1;
  }
  return relative;
}

// Where openat2 is missing: one part at a time, refusing any symbolic link.
int OpenByParts(int dir, const std::string& relative) {
  // A duplicate, because the loop closes `current` at each step and the folder's own descriptor
  // must stay open.
  int current = dup(dir);
  for (size_t start = 0; current >= 0;) {
    const size_t slash = relative.find('/', start);
    const std::string part = relative.substr(start, slash - start);
    const int next =
        slash == std::string::npos
            ? openat(current, part.c_str(), kFileFlags | O_NOFOLLOW)
            : openat(current, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    close(current);
    // After the last part this is the file, or -1 if it could not be opened.
    if (slash == std::string::npos) return next;
    current = next;
    start = slash + 1;
  }
  return -1;
}

}  // namespace

std::optional<SiteFolder> SiteFolder::Open(const std::string& dir) {
  const int fd = open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  return SiteFolder(fd);
}

// Leaves -1 behind, so that the descriptor is closed once.
SiteFolder::SiteFolder(SiteFolder&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

SiteFolder::~SiteFolder() {
  if (fd_ >= 0) close(fd_);
}

int SiteFolder::OpenBeneath(const std::string& relative) const {
  open_how how{};
  how.flags = kFileFlags;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  const int fd = int(syscall(SYS_openat2, fd_, relative.c_str(), &how, sizeof how));
  // EPERM as well as ENOSYS: a container's system call filter may answer so for a call it does not
  // know.
  if (fd < 0 && (errno == ENOSYS || errno == EPERM)) return OpenByParts(fd_, relative);
  return fd;
}

std::optional<std::string> SiteFolder::Read(std::string_view path) const {
  const auto relative = Relative(path);
  if (!relative) return std::nullopt;
  const int fd = OpenBeneath(*relative);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> body;
  struct stat info {};
  // A FIFO or a folder can be opened with these flags; it is turned away here.
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    body.emplace(size_t(info.st_size), '\0');
    size_t done = 0;
    while (done < body->size()) {
      const ssize_t n = read(fd, body->data() + done, body->size() - done);
      // A file that shrank since fstat gives the bytes there were.
      if (n <= 0) break;
      done += size_t(n);
    }
    body->resize(done);
  }
  close(fd);
  return body;
}
