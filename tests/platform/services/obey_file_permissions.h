#pragma once
// Makes file permissions bind the test process while it lives, as they bind a player's game:
// a test run as root would otherwise write through a read-only folder or file. Lowers
// CAP_DAC_OVERRIDE in the calling thread's effective set and raises it again at the end
// (nothing to do for a process that does not have it).

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class ObeyFilePermissions {
 public:
  ObeyFilePermissions() {
    if (!Get(data_)) return;
    __user_cap_data_struct lowered[2] = {data_[0], data_[1]};
    lowered[CAP_TO_INDEX(CAP_DAC_OVERRIDE)].effective &= ~CAP_TO_MASK(CAP_DAC_OVERRIDE);
    changed_ = Set(lowered);
  }
  ~ObeyFilePermissions() {
    if (changed_) Set(data_);
  }
  ObeyFilePermissions(const ObeyFilePermissions&) = delete;
  ObeyFilePermissions& operator=(const ObeyFilePermissions&) = delete;

 private:
  static bool Get(__user_cap_data_struct* data) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
  }
  static bool Set(__user_cap_data_struct* data) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data) == 0;
  }

  __user_cap_data_struct data_[2] = {};
  bool changed_ = false;
};
