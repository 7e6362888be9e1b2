// The shared core and the backend installed over it.
#include "platform/backend.h"

namespace {

Backend installed{};

}  // namespace

PlatformCore& Core() {
  static PlatformCore core;
  return core;
}

void UseBackend(const Backend& backend) {
  installed = backend;
}

const Backend& InstalledBackend() {
  return installed;
}

void PauseBackendMs(int32_t ms) {
  if (installed.pause) installed.pause(ms);
}

double BackendClockSeconds() {
  return installed.clockSeconds ? installed.clockSeconds() : 0.0;
}
