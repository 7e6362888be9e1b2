// The leaderboard page's files, built into the program (cmake/embed_site.cmake).
#pragma once

#include <string_view>
#include <vector>

struct SiteFile {
  std::string_view name;  // e.g. "index.html"
  std::string_view body;
};

const std::vector<SiteFile>& SiteFiles();
