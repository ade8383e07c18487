// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// MatchLookAhead: while the worker reports one file, helper threads search
// the files it comes to next, each as the worker would, and keep what they
// find as facts (file_facts.h). The worker, at each file, replays the facts
// through the same sink a live search uses, so that a search for any text
// reads on every CPU while one worker still reports every file, in walk
// order, exactly as a search without helpers does.
//
// A walker of its own follows the worker's walk plan in the same order
// (read_ahead/ahead_walk.h) and puts each file the search opens into a ring
// of jobs, in walk order, no more than so many entries and folders ahead of
// the worker (Limits). The helpers take the jobs in that order, the nearest
// first. A job passes from hand to hand through one atomic word, so that no
// lock is taken and nobody is woken per file: a thread sleeps only when it
// has nothing to do, and is woken only then.
//
// Each helper reads through a descriptor table of its own, so that its
// opens and closes never wait for another thread's in the kernel. It reaches
// each folder from the search's start, through names alone, following no
// link on the way, and checks that the folder it reached is the one the
// walker entered.
//
// The worker never waits for long: a file no helper has taken it searches
// itself, and one that a helper holds it waits for only while the helper
// gets on with it. A file a helper could not search (not cached, over the
// budget, a folder it could not reach) the worker searches itself too.
//
// The helpers stop at once on the worker's stop or quit request and when the
// run is over; nothing waits for them.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/file_identity.h"
#include "engine/look_ahead/file_facts.h"
#include "engine/look_ahead/file_searcher.h"
#include "engine/read_ahead/ahead_walk.h"
#include "engine/search_criteria.h"
#include "engine/walk/file_open.h"
#include "engine/walk/folder_stack.h"
#include "engine/walk/walk_plan.h"

namespace quarrix {

class MatchLookAhead : public HelpersAhead {
 public:
  struct Limits {
    std::uint64_t Entries = 4096;    // examined by the worker, counted from where it is
    std::uint64_t Bytes = 64 << 20;  // of facts held for files the worker has not reached
    std::uint64_t Folders = 256;     // read before the worker comes to them
    std::size_t Helpers = 1;         // threads

    // Descriptors the look-ahead holds at most: the walker's folders and the
    // one it reads, and the start, a folder and what a file's open takes for
    // each helper and for the worker when it helps. A helper holds its own
    // in a table of its own, a copy of the process's made as it starts, under
    // the same limit.
    std::uint64_t MaxDescriptors() const {
      return FolderStack::kMaxOpen + 2 + (2 + kDescriptorsPerFileOpen) * (Helpers + 1);
    }
  };

  // Starts the walker and the helpers, each helper with its own search for
  // searchText under `matching`. startIdentity: the folder the worker started
  // from; a helper that finds another there does nothing.
  // sightings: the read-ahead's, when one runs; the look-ahead tells it which
  // files it found in the cache, and reads ahead only while the files look
  // cached. stop and quit are the worker's requests; they are read only until
  // Stop() returns. Throws std::system_error when no thread can be started.
  MatchLookAhead(const WalkPlan& plan, const FileIdentity& startIdentity, std::string searchText,
                 const MatchOptions& matching, std::shared_ptr<FileSearcher> searcher,
                 const std::atomic<bool>& stop, const std::atomic<bool>& quit, Limits limits,
                 std::shared_ptr<CacheSightings> sightings = nullptr);

  // The facts about the entry the worker is at, when a helper found them
  // and they are about a file of that name; none when the worker is to
  // search the file itself. Jobs before the entry are let go.
  std::optional<FileFacts> FactsForEntry(const std::string& name);

  // What the helpers share with the worker's side (match_look_ahead.cpp).
  class Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace quarrix
