// The window is titled with the program's own file name.
#include <gtest/gtest.h>

#include "platform/sdl/display.h"

namespace {

TEST(WindowTitleTest, IsTheFileNameWithoutDirectoryOrExtension) {
  const struct {
    const char* programName;
    const char* title;
  } cases[] = {
      {"quenk", "quenk"},
      {"/usr/games/quenk", "quenk"},
      {"build/release/hoist-game.x86_64", "hoist-game"},
      {"quenk.tar.gz", "quenk.tar"},  // only the last extension goes
      {".hidden", ".hidden"},         // a leading dot starts no extension
      {"dir.d/quenk", "quenk"},       // a dot in the directory is no extension
  };
  for (const auto& c : cases) EXPECT_EQ(WindowTitle(c.programName), c.title) << c.programName;
}

}  // namespace
