// One of the kernel's file system switches (/proc/sys/fs), for tests of
// what happens whichever way it is set.
#pragma once

#include <fstream>
#include <string>

// One of the kernel's switches, set for a test and put back afterwards; does
// nothing where /proc/sys cannot be written.
class KernelSwitch {
 public:
  KernelSwitch(const char* name, const std::string& value)
      : path_(std::string("/proc/sys/fs/") + name) {
    std::ifstream(path_) >> previous_;
    std::ofstream out(path_);
    set_ = !previous_.empty() && static_cast<bool>(out << value << std::flush);
  }
  ~KernelSwitch() {
    if (set_) std::ofstream(path_) << previous_ << std::flush;
  }
  KernelSwitch(const KernelSwitch&) = delete;
  KernelSwitch& operator=(const KernelSwitch&) = delete;
  bool Set() const { return set_; }

 private:
  std::string path_;
  std::string previous_;
  bool set_ = false;
};
