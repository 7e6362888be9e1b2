// Notices input devices coming and going, so that a wait need not wake
// every few seconds to look for a newly plugged gamepad. A pad, however SDL
// reads it, brings a node in /dev/input, and, where udev runs, a record in
// its database once udev has set the device up (SDL hears of it from udev
// only then). Either directory may appear only after the watch began.
#pragma once

#include <string>
#include <vector>

// A directory and the kinds of change in it that count (inotify's masks).
struct DeviceDirectory {
  std::string path;
  unsigned changes;
};

struct WatchedDirectory {
  DeviceDirectory wanted;
  std::string name;  // as its parent lists it
  int watch = -1;    // -1 while the directory does not exist
  int parentWatch = -1;
};

struct DeviceWatch {
  int fd = -1;  // readable when something changed
  std::vector<WatchedDirectory> directories;
};

// The directories where the system's input devices show.
std::vector<DeviceDirectory> InputDeviceDirectories();

// Watches the directories and, for their appearing, their parents; false
// where none can be watched (a wait must then look from time to time).
bool OpenDeviceWatch(DeviceWatch& watch, const std::vector<DeviceDirectory>& directories);

// Whether anything changed since the last call; never blocks.
bool DevicesChanged(DeviceWatch& watch);

void CloseDeviceWatch(DeviceWatch& watch);
