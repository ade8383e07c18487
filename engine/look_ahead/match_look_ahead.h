// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// MatchLookAhead: while the worker searches one file, scanner threads find
// out which of the files it comes to next hold no match, so that it passes
// over them instead of reading them itself. A search for a rare text thus
// reads on every CPU, while one worker still reports every file, in walk
// order.
//
// A walker of its own follows the worker's walk plan in the same order
// (read_ahead/ahead_walk.h) and offers each file the search opens to the
// scanners, no more than so many entries, bytes and folders ahead of the
// worker (Limits). A scanner takes the file furthest ahead first: the worker
// searches the near ones itself meanwhile, and the two meet as seldom as can
// be. What a scanner may answer, and how, is FileMatchScanner's
// (file_match_scanner.h).
//
// The worker asks for the answer about the entry it is at
// (AnswerForEntry), and trusts a "no match" only for a file whose status it
// reads again itself and finds unchanged (ScanAnswer::StillDescribes). With
// no answer, a "holds a match", or a changed file, it searches the file as
// it always does: what it shows never depends on the scanners.
//
// Like the read-ahead, the worker's side never waits for a helper, and the
// helpers stop at once on the worker's stop or quit request (a scanner
// within the block it reads) and when the run is over; a file the worker
// has reached is dropped by the scanner reading it.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/look_ahead/file_match_scanner.h"
#include "engine/look_ahead/scan_answer.h"
#include "engine/read_ahead/ahead_walk.h"
#include "engine/search_criteria.h"
#include "engine/walk/file_open.h"
#include "engine/walk/folder_stack.h"
#include "engine/walk/walk_plan.h"

namespace quarrix {

class MatchLookAhead : public HelpersAhead {
 public:
  struct Limits {
    std::uint64_t Entries = 512;     // examined by the worker, counted from where it is
    std::uint64_t Bytes = 64 << 20;  // answered for, not yet reached by the worker
    std::uint64_t Folders = 32;      // read before the worker comes to them
    std::size_t Scanners = 1;        // threads

    // Descriptors the look-ahead holds at most: its walk's folders, the
    // folders of the files offered (those ahead of the worker, and the one
    // being read), and what each scanner holds while it opens a file.
    std::uint64_t MaxDescriptors() const {
      return FolderStack::kMaxOpen + Folders + 1 + kDescriptorsPerFileOpen * Scanners;
    }
  };

  // Starts the walker and the scanners, each scanner with its own search for
  // searchText under `matching`. sightings: the read-ahead's, when one runs;
  // the look-ahead tells it which files it found in the cache, and reads
  // ahead only while the files look cached. stop and quit are the worker's requests;
  // they are read only until Stop() returns. Throws std::system_error when
  // no thread can be started.
  MatchLookAhead(const WalkPlan& plan, std::string searchText, const MatchOptions& matching,
                 std::shared_ptr<FileMatchScanner> scanner, const std::atomic<bool>& stop,
                 const std::atomic<bool>& quit, Limits limits,
                 std::shared_ptr<CacheSightings> sightings = nullptr);

  // The scanners' answer about the entry the worker is at, if one is there
  // and was about a file of that name; answers about entries before it are
  // let go.
  std::optional<ScanAnswer> AnswerForEntry(const std::string& name);

  // What the helpers share with the worker's side (match_look_ahead.cpp).
  class Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace quarrix
