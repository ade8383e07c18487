// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// FileMatchScanner: whether one file holds a match, asked ahead of the
// worker (match_look_ahead.h). Behind a seam, so that tests can hold a
// scanner in a call or change a file between its scan and the worker's
// arrival.
//
// It answers only where the answer can be trusted and costs the disk
// nothing:
// - it opens only what the plan has the search open, with the search's
//   flags, and never through a link (file_open.h);
// - it reads only what is in the page cache already: a file the disk would
//   have to deliver is left to the worker, behind the warmers
//   (file_read_ahead.h), which keep the disk busy on a cold tree;
// - it searches with the worker's own matcher and line rules, through the
//   same search, which it asks to stop at the first match;
// - it gives no answer for a file whose status changed while it was read,
//   nor for one changed within the last `settled`: a file written to right
//   now may change again within the resolution of its time stamps.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "engine/look_ahead/scan_answer.h"
#include "engine/text/text_search.h"
#include "engine/walk/walk_plan.h"

namespace quarrix {

class FileMatchScanner {
 public:
  static constexpr std::chrono::nanoseconds kSettled = std::chrono::seconds(1);

  explicit FileMatchScanner(std::chrono::nanoseconds settled = kSettled) : settled_(settled) {}
  virtual ~FileMatchScanner() = default;

  struct Result {
    std::optional<ScanAnswer> Answer;
    bool WouldWait = false;  // no answer: the file is not in the page cache
  };

  // The file `name` of the open folder `folder`, searched with `search` (the
  // calling thread's own). abandoned is asked between blocks: true ends the
  // scan without an answer. May be called from any thread.
  virtual Result Scan(const WalkPlan& plan, TextSearch& search, int folder, const char* name,
                      const std::function<bool()>& abandoned);

 private:
  std::chrono::nanoseconds settled_;
};

// Whether what `source` delivers holds a match for `search`: MatchFound,
// Searched (none), or Quit/ReadFailed when that could not be told. The
// scanner's own search, which asks for no frame; abandoned as for Scan.
TextSearchOutcome SearchToFirstMatch(TextSearch& search, ByteSource& source,
                                     const std::function<bool()>& abandoned);

// The one that reads the file system, with the default settling time.
std::shared_ptr<FileMatchScanner> SystemMatchScanner();

}  // namespace quarrix
