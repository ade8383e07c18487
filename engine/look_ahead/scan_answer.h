// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a scanner found out about one file ahead of the worker, and the
// file's status as it was read: the worker trusts the answer only for a file
// whose status is still exactly that (StillDescribes), so that a file grown,
// shrunk, rewritten or replaced since is searched by the worker itself.
#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>
#include <string>

namespace quarrix {

struct ScanAnswer {
  bool HoldsMatch = false;
  dev_t Device = 0;
  ino_t Inode = 0;
  off_t Size = 0;
  timespec Modified{};
  timespec Changed{};  // moves with every write and every change of status

  static ScanAnswer Of(const struct stat& status, bool holdsMatch) {
    return {holdsMatch,     status.st_dev,  status.st_ino,
            status.st_size, status.st_mtim, status.st_ctim};
  }
  // Whether `now` is the status of the very file scanned, unchanged.
  bool StillDescribes(const struct stat& now) const {
    return now.st_dev == Device && now.st_ino == Inode && now.st_size == Size &&
           Same(now.st_mtim, Modified) && Same(now.st_ctim, Changed);
  }

 private:
  static bool Same(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
  }
};

}  // namespace quarrix
