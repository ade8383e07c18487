// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How far the read-ahead (file_read_ahead.h, folder_read_ahead.h) goes ahead
// of the worker, and with how many threads.
#include <algorithm>
#include <cstdint>

#include "engine/walk/file_open.h"
#include "engine/walk/folder_stack.h"

namespace quarrix {

struct ReadAheadLimits {
  std::uint64_t Entries = 64;            // examined by the worker, counted from where it is
  std::uint64_t Bytes = 32 << 20;        // asked to be read in, not yet reached by the worker
  std::uint64_t Folders = 32;            // read before the worker comes to them (and a listing's
                                         // entries kept for it meanwhile)
  std::uint64_t BytesPerFile = 2 << 20;  // the kernel's own read-ahead goes on from there
  std::uint64_t Warmers = 4;             // threads whose opens wait for the disk side by side
  // A listing's:
  std::uint64_t FolderReaders = 4;  // threads reading folders side by side
  std::uint64_t HeldFolders = 32;   // kept open, for their subfolders still to read
                                    // or for the worker to take

  // Descriptors the read-ahead holds at most. A text search: its walk's
  // folders, the folders of the files queued or being read in (two queued
  // per warmer), and what each warmer holds while it opens a file. A
  // listing: the folders held, and one being read per reader.
  std::uint64_t MaxDescriptors() const {
    return std::max(FolderStack::kMaxOpen + 2 + (3 + kDescriptorsPerFileOpen) * Warmers,
                    HeldFolders + FolderReaders);
  }
};

}  // namespace quarrix
