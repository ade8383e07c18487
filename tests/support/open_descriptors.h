// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How many descriptors the process holds open, for tests that a walk gives
// back what it opens and stays within its bound.
#include <dirent.h>

namespace quarrix {

inline int OpenDescriptorCount() {
  int count = 0;
  if (DIR* fds = opendir("/proc/self/fd")) {
    while (readdir(fds) != nullptr) ++count;
    closedir(fds);
  }
  return count;
}

}  // namespace quarrix
