/*
 * Uses Linux inotify to tell whether device directories changed. Opening sets a watch on each
 * directory and on its parent; each later check drains the queued events, forgets watches that
 * ended and tries again to watch directories that have none. All watches share one non-blocking
 * descriptor, on which a caller can also sleep. On other systems opening fails and no change is
 * ever reported.
 */
#include "platform/sdl/device_watch.h"

#include <unistd.h>

#ifdef __linux__
#include <sys/inotify.h>

#include <array>
#include <filesystem>

namespace {

constexpr size_t kEventBytes = 4096;

void WatchDirectory(int fd, WatchedDirectory& directory) {
  if (directory.watch < 0) {
    directory.watch =
        inotify_add_watch(fd, directory.wanted.path.c_str(), directory.wanted.changes);
  }
}

// Whether the event is about the devices: in a watched directory, or the
// directory itself appearing in its parent. Forgets a directory's watch
// once the directory is gone.
bool NoteEvent(DeviceWatch& watch, const inotify_event& event) {
  bool counts = false;
  for (WatchedDirectory& directory : watch.directories) {
    if (event.wd == directory.watch) {
      // IN_IGNORED says the kernel has dropped this watch; -1 lets WatchDirectory add a new one
      // once the directory is back.
      if (event.mask & IN_IGNORED) directory.watch = -1;
      counts = counts || (event.mask & directory.wanted.changes) != 0 || directory.watch < 0;
    } else if (event.wd == directory.parentWatch && event.len > 0) {
      // Other entries of the parent are ignored: in /dev only the name "input" counts.
      counts = counts || directory.name == event.name;
    }
  }
  return counts;
}

bool NoteEvents(DeviceWatch& watch, const char* events, ssize_t length) {
  bool changed = false;
  for (ssize_t at = 0; at < length;) {
    const auto* event = reinterpret_cast<const inotify_event*>(events + at);
    // NoteEvent stands first so that it runs for every event; after an earlier change, the short
    // circuit would skip its forgetting of ended watches.
    changed = NoteEvent(watch, *event) || changed;
    // Events vary in length: the name field, padding included, follows the fixed header.
    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
  }
  return changed;
}

}  // namespace

std::vector<DeviceDirectory> InputDeviceDirectories() {
  return {{"/dev/input", IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_TO},
          {"/run/udev/data", IN_CREATE | IN_MOVED_TO}};
}

bool OpenDeviceWatch(DeviceWatch& watch, const std::vector<DeviceDirectory>& directories) {
  CloseDeviceWatch(watch);
  watch.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch.fd < 0) return false;
  bool any = false;
  for (const DeviceDirectory& wanted : directories) {
    const std::filesystem::path path(wanted.path);
    WatchedDirectory& directory = watch.directories.emplace_back(
        WatchedDirectory{.wanted = wanted, .name = path.filename().string()});
    // The parent is watched before the directory itself, so a directory created between the two
    // calls still leaves an event.
    directory.parentWatch =
        inotify_add_watch(watch.fd, path.parent_path().c_str(), IN_CREATE | IN_MOVED_TO);
    WatchDirectory(watch.fd, directory);
    any = any || directory.parentWatch >= 0 || directory.watch >= 0;
  }
  if (any) return true;
  CloseDeviceWatch(watch);
  return false;
}

bool DevicesChanged(DeviceWatch& watch) {
  if (watch.fd < 0) return false;
  alignas(inotify_event) std::array<char, kEventBytes> events;
  bool changed = false;
  ssize_t length = 0;
  // Reading until nothing is left also stops the descriptor from being readable, which would
  // otherwise end the caller's next poll at once.
  while ((length = read(watch.fd, events.data(), events.size())) > 0) {
    changed = NoteEvents(watch, events.data(), length) || changed;
  }
  // A directory may have come (or come back) meanwhile.
  for (WatchedDirectory& directory : watch.directories) WatchDirectory(watch.fd, directory);
  return changed;
}

// Closing the descriptor ends its watches too, and the reset to -1 makes a second call harmless.
void CloseDeviceWatch(DeviceWatch& watch) {
  if (watch.fd >= 0) close(watch.fd);
  watch = DeviceWatch{};
}

#else

std::vector<DeviceDirectory> InputDeviceDirectories() {
  return {};
}

bool OpenDeviceWatch(DeviceWatch&, const std::vector<DeviceDirectory>&) {
  return false;
}

bool DevicesChanged(DeviceWatch&) {
  return false;
}

void CloseDeviceWatch(DeviceWatch& watch) {
  watch = DeviceWatch{};
}

#endif
