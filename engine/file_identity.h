// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which file a name leads to: its device and inode, as a status call gives
// them.
#include <sys/types.h>

namespace quarrix {

struct FileIdentity {
  dev_t Device = 0;
  ino_t Inode = 0;

  bool operator==(const FileIdentity&) const = default;
};

}  // namespace quarrix
