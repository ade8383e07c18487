// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// ReadAhead: while the worker searches one file, the files it comes to next
// are already being read in, so that the disk is kept busy with several
// requests instead of one file at a time.
//
// A helper walks the tree the worker walks, in the same order and by
// the same rules (folder_stack.h, enumeration.h): it reads each folder's
// entries before the worker does, and has each regular file the search will
// open read into the page cache (file_warmer.h) by a few threads, a bounded way ahead of the
// worker: so many entries, so many bytes asked for and not yet reached, so
// many folders. It reports nothing and the worker never waits for it: what
// the worker shows, and in what order, is what it shows without it.
//
// It opens only what the walk opens: folders as the walk does (never
// through a link, no pseudo file system from another), and files the
// folder's entry calls regular, never through a link. It stops at once on
// the worker's stop or quit request, and when the worker's run is over.
// Files already in the cache are soon noticed; then only one file in a
// while is looked at, and after a long run of cached ones the helper ends, so
// that a run over cached files pays next to nothing (and a run that comes
// from a cached part of the tree into a cold one goes on without it).
//
// A listing reads no file, but waits for the disk on each folder it reads
// and on the status of each entry it lists, one after the other. There, a
// few threads read the folders the worker comes to next, side by side, each
// the way the worker will (its entries, and the status of those the mask
// passes), earliest in walk order first and so many folders ahead at most;
// the subfolders each one finds are the next ones to read. Folders read
// without a wait for the disk soon make them end, as cached files do above.
//
// The worker's side (the constructor, the two progress calls, TakeFolder
// and Stop) is called on the worker's thread only, and never blocks on the
// helper: a helper held in a system call by a hung file system is left
// behind and ends when the call does.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/file_identity.h"
#include "engine/file_warmer.h"
#include "engine/folder_entries.h"
#include "engine/folder_stack.h"
#include "engine/unique_fd.h"

namespace quarrix {

struct ReadAheadLimits {
  std::uint64_t Entries = 64;           // examined by the worker, counted from where it is
  std::uint64_t Bytes = 32 << 20;       // asked to be read in, not yet reached by the worker
  std::uint64_t Folders = 32;           // read before the worker comes to them (and a listing's
                                        // entries kept for it meanwhile)
  std::uint64_t BytesPerFile = 2 << 20; // the kernel's own read-ahead goes on from there
  std::uint64_t Warmers = 4;            // threads whose opens wait for the disk side by side
  // A listing's:
  std::uint64_t FolderReaders = 4;      // threads reading folders side by side
  std::uint64_t HeldFolders = 32;       // kept open, for their subfolders still to read
                                        // or for the worker to take

  // Descriptors the helper holds at most. A text search: its walk's folders,
  // the folders of the files queued or being read in (two queued per
  // warmer), and a file per warmer. A listing: the folders held, and one
  // being read per reader.
  std::uint64_t MaxDescriptors() const {
    return std::max(FolderStack::kMaxOpen + 2 + 4 * Warmers, HeldFolders + FolderReaders);
  }
};

// Where a folder comes in the walk: the index of each folder on the way
// down to it among its parent's subfolders, as the walk lists them; the
// start is the empty one. Walk order is their order.
using ReadAheadPosition = std::vector<std::uint32_t>;

// The walk to follow, as the worker has it.
struct ReadAheadPlan {
  std::string Directory;  // the folder part ("" for the working folder)
  std::string NameMask;
  bool Subfolders = false;
  std::optional<std::uint64_t> ExcludedInode;  // never opened
  bool Listing = false;  // no file is read: folders are read ahead instead
};

class ReadAhead {
 public:
  // Starts the helper. stop and quit are the worker's requests; they are
  // read only until Stop() returns.
  ReadAhead(ReadAheadPlan plan, std::shared_ptr<FileWarmer> warmer,
            const std::atomic<bool>& stop, const std::atomic<bool>& quit,
            ReadAheadLimits limits = {});
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;
  ~ReadAhead();  // Stop()

  // The worker comes to its next folder (the start included), at
  // `position`, and to its next entry that passes the mask, in walk order.
  void FolderVisited(std::span<const std::uint32_t> position = {});
  void EntryExamined();

  // A listing's: the worker is about to enter the subfolder `name` of the
  // folder it is in (`parent`), which comes at `position` (not yet
  // visited). When a reader has opened and read it, in that very folder, its
  // entries are swapped into `entries` (which hands the old buffer over for
  // reuse), its identity is set, and a descriptor of it is returned: the
  // worker need neither open nor read it. None, at once, otherwise. Either
  // way the worker counts as being there, so that the FolderVisited call
  // that follows for that position costs nothing; the walk comes to each
  // folder once, and a read that ends after it asked is not kept.
  UniqueFd TakeFolder(std::span<const std::uint32_t> position, const FileIdentity& parent,
                      std::string_view name, FolderEntries& entries, FileIdentity& identity);

  // Ends the helper's work without waiting for it.
  void Stop();

  struct State;

 private:
  // Sets where a listing's worker is, under the state's lock; true when a
  // reader waits for the room that makes.
  bool MoveListingWorker(std::span<const std::uint32_t> position);

  std::shared_ptr<State> state_;
  bool reachedByTake_ = false;  // TakeFolder told where the worker is, for FolderVisited
};

}  // namespace quarrix
