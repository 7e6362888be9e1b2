/*
 * Writes log lines to standard error and makes untrusted text fit to stand in them. LogLine builds
 * the whole line in memory before writing it; Printable escapes and shortens a text, and its
 * callers pass the result on.
 */
#include "server/server_log.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>

void LogLine(std::string_view text) {
  const auto now = std::chrono::system_clock::now();
  const time_t seconds = std::chrono::system_clock::to_time_t(now);
  // The part of the second strftime cannot print: 1500 ms since the epoch leaves 500.
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  tm utc{};
  gmtime_r(&seconds, &utc);
  char stamp[32];
  const size_t length = strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
  std::string line(stamp, length);
  char fraction[8];
  std::snprintf(fraction, sizeof fraction, ".%03dZ ", int(ms));
  line += fraction;
  line += text;
  line += '\n';
  // One write a line, so lines from several threads never interleave.
  for (size_t done = 0; done < line.size();) {
    const ssize_t n = write(STDERR_FILENO, line.data() + done, line.size() - done);
    // A failed write drops the rest of the line, and the caller is not told.
    if (n <= 0) return;
    done += size_t(n);
  }
}

std::string Printable(std::string_view text, size_t most) {
  std::string out;
  for (const char c : text) {
    // Tested before each byte, so an escape begun at 199 characters can bring `out` to 203 before
    // the dots.
    if (out.size() >= most) return out + "...";
    const auto byte = static_cast<unsigned char>(c);
    // The backslash is escaped too, as \x5c, so a client's literal \x0a cannot pass for an escaped
    // newline.
    if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
      out += c;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      out += escaped;
    }
  }
  return out;
}
