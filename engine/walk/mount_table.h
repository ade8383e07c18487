// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The type of the file system a device number belongs to, as the system's
// mount table (/proc/self/mountinfo) names it ("ext4", "fuse.sshfs", "nfs4").
// Unlike statfs, this asks nothing of the file system itself, so it answers
// even for one that has hung.
//
// Threads: any thread may ask; answers are kept, and the table is read again
// only for a device it did not hold.
#include <sys/types.h>

#include <optional>
#include <string>

namespace quarrix {

std::optional<std::string> FileSystemTypeOf(dev_t device);

}  // namespace quarrix
