// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// LookAhead: helper threads do the worker's work ahead of it, a bounded way,
// in walk order, and keep what they find as facts; the worker, which alone
// reports, replays the facts when it comes to each folder and each file, so
// that a search uses every CPU while its lines, counts and order stay those
// of a search without helpers.
//
// The work comes in folders. A helper that takes a folder reads it as the
// walk would (walk_plan.h): its entries, the record of each one the worker
// visits (with the status a listing shows), and the subfolders the walk
// enters, which become folders to read in their turn; for a text search,
// each file the plan opens becomes a file to search, which any helper may
// take, and whose findings are kept as facts (file_facts.h). Helpers take
// the earliest work in walk order first; a folder is read no more than so
// many folders ahead of the worker, and no file is searched while the facts
// kept pass a bound (Limits).
//
// Each helper reads through a descriptor table of its own, so that its opens
// and closes never wait for another thread's in the kernel. It reaches each
// folder from the search's start through names alone, following no link on
// the way, and checks that it is the folder its parent's entry named; it
// never goes into a file system whose reads may hang
// (WalkPlan::ReadsAheadInto). Anything unusual (a name too long, a folder
// changed, a file system left) it leaves to the worker, which does it as
// without helpers.
//
// The worker never waits for long. It takes a folder's facts only when the
// folder is the one it entered itself, and reads any other folder itself; a
// file no helper has taken it searches itself; one that a helper holds it
// waits for only while the helper reads on, searching the next files itself
// meanwhile, and then takes it over.
//
// The helpers stop at once on the worker's stop or quit request and when the
// run is over; nothing waits for them.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/ahead/file_facts.h"
#include "engine/ahead/file_searcher.h"
#include "engine/ahead/folder_facts.h"
#include "engine/file_identity.h"
#include "engine/search_criteria.h"
#include "engine/walk/file_open.h"
#include "engine/walk/walk.h"
#include "engine/walk/walk_plan.h"

namespace quarrix {

class LookAhead {
 public:
  struct Limits {
    // Read before the worker comes to them, and their entries: far enough
    // for helpers to keep on while the worker waits at a large file, and
    // the memory of a few tens of megabytes whatever the folders hold.
    std::uint64_t Folders = 4096;
    std::uint64_t Entries = 1 << 17;
    std::uint64_t Bytes = 64 << 20;  // of facts held for files the worker has not reached
    std::size_t Helpers = 1;         // threads

    // Descriptors the look-ahead holds at most: for each helper, and for the
    // worker when it helps, the start, the folder it reads, the folder of
    // the files it searches and what a file's open takes. A helper holds its
    // own in a table of its own, a copy of the process's made as it starts,
    // under the same limit.
    std::uint64_t MaxDescriptors() const { return (3 + kDescriptorsPerFileOpen) * (Helpers + 1); }
  };

  // Starts the helpers, each with its own search for searchText under
  // `matching` when the plan opens files. startIdentity: the folder the
  // worker started from; a helper that finds another there does nothing.
  // stop and quit are the worker's requests; they are read only until Stop()
  // returns. Throws std::system_error when no thread can be started.
  LookAhead(const WalkPlan& plan, const FileIdentity& startIdentity, std::string searchText,
            const MatchOptions& matching, std::shared_ptr<FileSearcher> searcher,
            const std::atomic<bool>& stop, const std::atomic<bool>& quit, Limits limits);
  LookAhead(const LookAhead&) = delete;
  LookAhead& operator=(const LookAhead&) = delete;
  ~LookAhead();  // Stop()

  // --- The worker's side, called on its thread only. ---

  // The worker comes to the folder at `position` (the start included),
  // which it entered as `identity`: the facts a helper found there, when it
  // read that very folder; none when the worker is to read it itself.
  std::shared_ptr<const FolderFacts> FolderVisited(const WalkPosition& position,
                                                   const FileIdentity& identity);
  // The facts about the file `name`, the next one the worker opens in the
  // folder it visited last, whose facts it took; `folder` is that folder,
  // open. None when the worker is to search the file itself. givesUp is
  // asked while the worker waits for a helper: true takes the file over at
  // once (a stop inside the file, which a search of the worker's own then
  // honours).
  std::optional<FileFacts> FactsForFile(const std::string& name, int folder,
                                        const std::function<bool()>& givesUp);

  // Ends the helpers' work without waiting for them.
  void Stop();
  // Expires once every helper thread has let go; for tests.
  std::weak_ptr<const void> Helpers() const { return shared_; }

  // What the helpers share with the worker's side (look_ahead.cpp).
  class Shared;
  // A folder of the walk, as the helpers and the worker pass it on.
  struct Folder;

 private:
  std::shared_ptr<Shared> shared_;
  std::shared_ptr<Folder> at_;  // the folder visited last, when its facts were taken
  std::size_t nextFile_ = 0;    // in at_: the next file the worker opens
};

}  // namespace quarrix
