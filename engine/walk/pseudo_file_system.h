// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File systems whose files are the kernel's own state rather than anybody's
// data: proc, sysfs, devtmpfs, cgroup and the like. The walk does not go
// onto them from elsewhere: /proc alone would have it read each process's
// page map (hundreds of gigabytes each), and some files there act when
// opened.
#include <sys/types.h>

namespace quarrix {

// Whether the open folder lies on such a file system; `device` is the
// folder's st_dev.
bool IsPseudoFileSystem(int folder, dev_t device);

}  // namespace quarrix
