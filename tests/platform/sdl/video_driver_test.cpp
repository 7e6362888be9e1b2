// The video driver asked of SDL and the display a message names, from the
// environment.
#include "platform/sdl/video_driver.h"

#include <gtest/gtest.h>

namespace {

// Runs a table of environment values through ChooseVideoDriver and compares the driver and the
// display text. X is chosen over Wayland when both are set, and an empty value counts as unset. A
// driver named by the player leaves both results empty.
TEST(VideoDriverTest, XWhereDisplayIsSetThenWaylandAndThePlayersChoiceFirst) {
  const struct {
    const char* playerDriver;
    const char* xDisplay;
    const char* waylandDisplay;
    const char* driver;
    const char* display;
  } cases[] = {
      {nullptr, ":99", nullptr, "x11", "the X display ':99'"},
      {nullptr, ":0", "wayland-1", "x11", "the X display ':0'"},
      {nullptr, nullptr, "wayland-1", "wayland", "the Wayland display 'wayland-1'"},
      {nullptr, "", "wayland-1", "wayland", "the Wayland display 'wayland-1'"},
      {nullptr, nullptr, nullptr, "", ""},
      {nullptr, "", "", "", ""},
      {"offscreen", ":0", "wayland-1", "", ""},
      {"", ":1", nullptr, "x11", "the X display ':1'"},
  };
  for (const auto& c : cases) {
    const VideoDriverChoice choice =
        ChooseVideoDriver(c.playerDriver, c.xDisplay, c.waylandDisplay);
    // A std::string cannot be built from null, so null is shown as "-", which keeps it apart from
    // an empty value in a failure message.
    const std::string shown = std::string(c.playerDriver ? c.playerDriver : "-") + " " +
                              (c.xDisplay ? c.xDisplay : "-") + " " +
                              (c.waylandDisplay ? c.waylandDisplay : "-");
    EXPECT_EQ(choice.driver, c.driver) << shown;
    EXPECT_EQ(choice.display, c.display) << shown;
  }
}

}  // namespace
