// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// FolderEntries: every entry of one folder, read in one go before any of
// them is looked at, in the order the file system yields them, "." and ".."
// included. So a folder is read once for its listing and its subfolders
// alike, the walk holds no folder open while it is below it, and what comes
// next in a folder is known ahead.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/walk/folder_source.h"

namespace quarrix {

struct FolderEntry {
  std::string_view Name;  // NUL-terminated in place, so it may go to a system call
  unsigned char Type;     // DT_* as the file system tells it; DT_UNKNOWN when it does not
  std::uint64_t Inode;
};

class FolderEntries {
 public:
  // Replaces the entries by those of the open folder. A read error ends them
  // where it happened, as the end would; returns its errno value, or 0 when
  // the folder was read to its end. The buffer is kept from folder to
  // folder. reads, when given, counts each read of the system's as it
  // ends, for whoever waits for a large folder to be read.
  int Read(FolderSource& source, int folder, std::atomic<std::uint32_t>* reads = nullptr);

  // The entry at `position` (0 for the first), and position moved on to the
  // next; false past the last.
  bool Next(std::size_t& position, FolderEntry& entry) const;

 private:
  std::vector<char> records_;  // as the system wrote them
  std::size_t size_ = 0;       // bytes of records_ in use
};

}  // namespace quarrix
