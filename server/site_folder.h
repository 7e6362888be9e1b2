// The web version's folder, as the server reads it: regular files beneath
// it only, reached without a symbolic link or "..", so that nothing a link
// or a crafted path points at (the system's files, the score store) leaves it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class SiteFolder {
 public:
  // Nothing when `dir` is not a folder that can be opened.
  static std::optional<SiteFolder> Open(const std::string& dir);
  SiteFolder(SiteFolder&& other) noexcept;
  SiteFolder& operator=(SiteFolder&&) = delete;
  ~SiteFolder();

  // The file at `path` ("/a/b.js"; "/" and "/a/" mean their index.html):
  // nothing when it is no regular file beneath the folder.
  std::optional<std::string> Read(std::string_view path) const;

 private:
  explicit SiteFolder(int fd) : fd_(fd) {}
  int OpenBeneath(const std::string& relative) const;

  int fd_;
};
