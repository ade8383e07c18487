// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// FolderSource: the two system calls that open and read folders, behind a
// seam, so that tests can have a folder refuse to open or fail in the middle
// of its reading; as root, permission bits stop neither.
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace quarrix {

class FolderSource {
 public:
  virtual ~FolderSource() = default;
  // Like openat(2): a descriptor, or -1 with errno set.
  virtual int Open(int parent, const char* name, int flags);
  // Like getdents64(2): bytes of entry records, 0 at the end, -1 with errno
  // set.
  virtual ssize_t ReadEntries(int folder, void* buffer, std::size_t size);
};

// The one that asks the system; it keeps no state, so every thread shares it.
FolderSource& SystemFolders();

// A folder the user named, by its path (relative to the working folder); a
// link to a folder is followed, as the user may well name one.
int OpenNamedFolder(FolderSource& source, const std::string& path);

// A folder met on the way, by its name in its parent. Never through a link:
// a folder swapped for a link (or anything else) since its parent was read
// does not open (ENOTDIR), and nothing but a folder is ever opened.
int OpenSubfolder(FolderSource& source, int parent, const char* name);

}  // namespace quarrix
