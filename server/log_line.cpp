#include "server/log_line.h"

#include <unistd.h>

#include <string>

void LogLine(std::string_view line) {
  std::string text = "quenk-server: ";
  text += line;
  text += '\n';
  // A log that cannot be written is no reason to stop serving.
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, text.data(), text.size());
}
