// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which file a name leads to: its device and inode, as a status call gives
// them.
#include <sys/stat.h>
#include <sys/types.h>

namespace quarrix {

struct FileIdentity {
  dev_t Device = 0;
  ino_t Inode = 0;

  bool operator==(const FileIdentity&) const = default;
};

// The identity of the file open as `fd`; false when fstat fails.
inline bool IdentityOf(int fd, FileIdentity& identity) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return false;
  identity = {status.st_dev, status.st_ino};
  return true;
}

}  // namespace quarrix
