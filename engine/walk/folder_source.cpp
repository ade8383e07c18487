// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/walk/folder_source.h"

#include <dirent.h>
#include <fcntl.h>

namespace quarrix {
namespace {

// O_NONBLOCK: a FIFO whose name is taken for a folder must not block the open
// (O_DIRECTORY refuses it only once it is open).
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC;

}  // namespace

int FolderSource::Open(int parent, const char* name, int flags) {
  return ::openat(parent, name, flags);
}

ssize_t FolderSource::ReadEntries(int folder, void* buffer, std::size_t size) {
  return ::getdents64(folder, buffer, size);
}

FolderSource& SystemFolders() {
  // Never destroyed: a helper may still read ahead while the process ends.
  static FolderSource* const system = new FolderSource;
  return *system;
}

int OpenNamedFolder(FolderSource& source, const std::string& path) {
  return source.Open(AT_FDCWD, path.c_str(), kFolderFlags);
}

int OpenSubfolder(FolderSource& source, int parent, const char* name) {
  return source.Open(parent, name, kFolderFlags | O_NOFOLLOW);
}

}  // namespace quarrix
