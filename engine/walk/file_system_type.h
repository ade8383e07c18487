// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The type of a file system, told two ways.
//
// FileSystemMagicOf asks the file system an open folder lies on (fstatfs):
// that always answers, in a chroot or a mount namespace too, but it waits for
// the file system, so it is asked only of a folder the caller reads anyway.
//
// MountedFileSystemTypeOf reads the name the system's mount table
// (/proc/self/mountinfo) gives a device ("ext4", "devtmpfs", "nfs4"), which
// asks nothing of the file system itself and so answers even for one that
// has hung. The table holds only the mounts the process can reach, though:
// in a chroot whose root is no mount point, the root's own file system is
// missing. It is for a file system not yet entered, and for the one name
// the magic number does not tell.
//
// Threads: any thread may ask; the table's answers are kept, and it is read
// again only for a device it did not hold.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace quarrix {

// statfs f_type values that more than one place asks about.
inline constexpr std::uint32_t kTmpfsMagic = 0x01021994;

// The f_type of the file system that the open descriptor `fd` lies on;
// nothing when fstatfs fails.
std::optional<std::uint32_t> FileSystemMagicOf(int fd);

std::optional<std::string> MountedFileSystemTypeOf(dev_t device);

// devtmpfs tells the magic number of tmpfs, which holds real files (/dev/shm,
// /tmp): only the mount table tells them apart. False when the table does not
// hold the device (a tmpfs then, as far as anybody can tell).
bool IsDeviceTmpfs(dev_t device);

}  // namespace quarrix
