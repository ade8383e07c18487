// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// FolderReadAhead: a listing reads no file, but waits for the disk on each
// folder it reads and on the status of each entry it lists, one after the
// other. Here a few threads read the folders the worker comes to next, side
// by side, each the way the worker will (entered by the walk plan, its
// entries, and the status of those the mask passes), earliest in walk order
// first and so many folders ahead at most (read_ahead_limits.h); the
// subfolders each one finds are the next ones to read. A folder read ahead
// is kept open for the worker to take, so that it need neither open nor
// read it. Folders read without a wait for the disk soon make the readers
// end: the worker reads a cached folder as fast as they would.
//
// The readers report nothing; what the worker shows, and in what order, is
// what it shows without them. They stop at once on the worker's stop or quit
// request, and when the worker's run is over.
//
// The worker's side (the constructor, FolderVisited, TakeFolder and Stop) is
// called on the worker's thread only, and never blocks on a reader: one held
// in a system call by a hung file system is left behind and ends when the
// call does.
#include <atomic>
#include <memory>
#include <span>
#include <string_view>

#include "engine/file_identity.h"
#include "engine/read_ahead/read_ahead_limits.h"
#include "engine/unique_fd.h"
#include "engine/walk/folder_entries.h"
#include "engine/walk/walk.h"
#include "engine/walk/walk_plan.h"

namespace quarrix {

class FolderReadAhead {
 public:
  // Starts the readers. stop and quit are the worker's requests; they are
  // read only until Stop() returns. Throws std::system_error when no thread
  // can be started.
  FolderReadAhead(const WalkPlan& plan, const std::atomic<bool>& stop,
                  const std::atomic<bool>& quit, ReadAheadLimits limits = {});
  FolderReadAhead(const FolderReadAhead&) = delete;
  FolderReadAhead& operator=(const FolderReadAhead&) = delete;
  ~FolderReadAhead();  // Stop()

  // The worker comes to the folder at `position` (the start included).
  void FolderVisited(std::span<const std::uint32_t> position);

  // The worker is about to enter the subfolder `name` of the folder it is in
  // (`parent`), which comes at `position` (not yet visited). When a reader
  // has opened and read it, in that very folder, its entries are swapped
  // into `entries` (which hands the old buffer over for reuse), its identity
  // is set, and a descriptor of it is returned: the worker need neither open
  // nor read it. None, at once, otherwise. Either way the worker counts as
  // being there, so that the FolderVisited call that follows for that
  // position costs nothing; the walk comes to each folder once, and a read
  // that ends after it asked is not kept.
  UniqueFd TakeFolder(std::span<const std::uint32_t> position, const FileIdentity& parent,
                      std::string_view name, FolderEntries& entries, FileIdentity& identity);

  // Ends the readers' work without waiting for them.
  void Stop();

  // Expires once every reader thread has let go; for tests.
  std::weak_ptr<const void> Helpers() const { return shared_; }

  // What the readers share with the worker's side (folder_read_ahead.cpp).
  class Shared;

 private:
  std::shared_ptr<Shared> shared_;
  // Where TakeFolder last moved the worker to, until the FolderVisited after it.
  WalkPosition takenAt_;
  bool taken_ = false;
};

}  // namespace quarrix
