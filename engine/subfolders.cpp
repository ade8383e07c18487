// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/subfolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace quarrix {
namespace {

// Keeps, from the entries already read from one folder, the names of its real subfolders, going by
// the type stored with each entry and asking the file system only where that type is unknown.
bool IsSubfolder(int folder, const FolderEntry& entry) {
  const std::string_view name = entry.Name;
  if (name.empty() || name.front() == '.') return false;  // ".", "..", hidden
  if (entry.Type == DT_DIR) return true;
  if (entry.Type != DT_UNKNOWN) return false;
  struct stat own {};
  // A failed call, as for an entry deleted since the read, counts as no subfolder.
  return fstatat(folder, name.data(), &own, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(own.st_mode);
}

}  // namespace

void AppendSubfolders(const FolderEntries& entries, int folder, std::vector<std::string>& names) {
  FolderEntry entry;
  for (std::size_t position = 0; entries.Next(position, entry);) {
    if (IsSubfolder(folder, entry)) names.emplace_back(entry.Name);
  }
}

}  // namespace quarrix
