// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How every file of a text search is opened for reading: by the worker
// (FileByteSource) and by the helpers that search files ahead of it. The
// plan (walk_plan.h) decides which entries are opened; this is the one way
// they are.
//
// A folder entry's type is only what it was when the folder was read: the
// name may since have been renamed over by a FIFO, whose waiting writer an
// open for reading would release, or by a device that acts on an open. So
// the kernel is asked to open it only if it is a regular file, in the same
// lookup; a kernel that cannot do that has the name opened without reading
// (O_PATH, which touches neither), the type checked on that descriptor, and
// only then that very inode opened for reading, through /proc/self/fd. Either
// way no rename can land in between.
#include <sys/stat.h>

#include <cstddef>

#include "engine/unique_fd.h"

namespace quarrix {

// Descriptors a thread holds while it opens a file this way: the O_PATH one,
// the file, and the thread's own folder in /proc, which it keeps for as long
// as it lives.
constexpr std::size_t kDescriptorsPerFileOpen = 3;

enum class LinkRule {
  Follow,    // a link to a regular file is read as that file (the worker)
  NoFollow,  // a link is never opened (what only prepares the search)
};

struct OpenedFile {
  UniqueFd Fd;  // open for reading, or not open
  // When not open: an errno value, or 0 when the entry is there but no
  // regular file: a link under LinkRule::NoFollow, a link that leads nowhere
  // (WalkPlan::LeadsNowhere) under LinkRule::Follow.
  int Error = 0;
  struct stat Status {};  // of the file opened
};

// Opens the entry `name` of the open folder `folder` (AT_FDCWD: of the
// working folder) for reading if it is a regular file, never waiting, never
// as a controlling terminal. Where the kernel can check the type in the
// open itself (openat2's OPENAT2_REGULAR, Linux 7.2), that is one system
// call; otherwise, and to tell an error apart, OpenRegularFileStepByStep.
OpenedFile OpenRegularFile(int folder, const char* name, LinkRule links);

// The same through O_PATH, the type checked on that descriptor, and a reopen
// of the very inode checked: what every kernel can do.
OpenedFile OpenRegularFileStepByStep(int folder, const char* name, LinkRule links);

}  // namespace quarrix
