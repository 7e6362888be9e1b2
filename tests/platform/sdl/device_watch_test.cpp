// The watch on the input devices, in directories of the test's own: a
// device coming or going shows, also in a directory that only appears (or
// comes back) after the watch began, and in any of the directories watched;
// nothing else shows.
#include "platform/sdl/device_watch.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>

#include <filesystem>
#include <fstream>

#include "tests/support/temp_directory.h"

namespace {

namespace fs = std::filesystem;

void AddDevice(const fs::path& path) {
  std::ofstream(path) << "";
}

class DeviceWatchTest : public ::testing::Test {
 protected:
  void TearDown() override { CloseDeviceWatch(watch_); }

  bool Open() {
    return OpenDeviceWatch(watch_, {{input_.string(), IN_CREATE | IN_DELETE},
                                    {records_.string(), IN_CREATE | IN_MOVED_TO}});
  }

  TempDirectory here_;
  fs::path input_ = fs::path(here_.path()) / "input";
  fs::path records_ = fs::path(here_.path()) / "udev" / "data";
  DeviceWatch watch_;
};

TEST_F(DeviceWatchTest, ADeviceComingAndGoingShowsOnce) {
  fs::create_directory(input_);
  ASSERT_TRUE(Open());
  EXPECT_FALSE(DevicesChanged(watch_));
  AddDevice(input_ / "event0");
  EXPECT_TRUE(DevicesChanged(watch_));
  EXPECT_FALSE(DevicesChanged(watch_));
  fs::remove(input_ / "event0");
  EXPECT_TRUE(DevicesChanged(watch_));
}

TEST_F(DeviceWatchTest, ARecordInTheOtherDirectoryShows) {
  fs::create_directories(records_);
  ASSERT_TRUE(Open());
  AddDevice(records_ / "c13:64.new");
  EXPECT_TRUE(DevicesChanged(watch_));
  fs::rename(records_ / "c13:64.new", records_ / "c13:64");
  EXPECT_TRUE(DevicesChanged(watch_));
}

// Made after the watch began, then taken away and made again: each time
// the new directory's devices show.
TEST_F(DeviceWatchTest, TheDirectoryAppearingLaterOrComingBackIsWatched) {
  ASSERT_TRUE(Open());
  for (int made = 0; made < 2; ++made) {
    if (made > 0) fs::remove_all(input_);
    fs::create_directory(input_);
    EXPECT_TRUE(DevicesChanged(watch_)) << "made " << made;
    AddDevice(input_ / "event0");
    EXPECT_TRUE(DevicesChanged(watch_)) << "made " << made;
  }
}

TEST_F(DeviceWatchTest, OthersInTheParentDoNotShowAndNothingToWatchFails) {
  fs::create_directory(input_);
  ASSERT_TRUE(Open());
  AddDevice(fs::path(here_.path()) / "hiscore.txt");
  EXPECT_FALSE(DevicesChanged(watch_));
  const fs::path none = fs::path(here_.path()) / "none";
  EXPECT_FALSE(OpenDeviceWatch(watch_, {{(none / "input").string(), IN_CREATE}}));
}

}  // namespace
