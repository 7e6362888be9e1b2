#include "platform/saves/hiscore_head.h"

#include <unistd.h>

#include <cerrno>

namespace {

// More than the two items can use (4096 + 22 characters and some blanks), so
// a huge or endless file is never read whole.
constexpr size_t kReadLimit = 64 * 1024;

}  // namespace

std::string ReadHiScoreHead(int fd) {
  std::string content(kReadLimit, '\0');
  size_t filled = 0;
  while (filled < kReadLimit) {
    const ssize_t got = read(fd, content.data() + filled, kReadLimit - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    filled += static_cast<size_t>(got);
  }
  content.resize(filled);
  return content;
}
