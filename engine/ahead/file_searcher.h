// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// FileSearcher: the text search of one file ahead of the worker
// (look_ahead.h), with what it finds kept as facts (file_facts.h) for the
// worker to report. Behind a seam, so that tests can hold a search in a call
// or change a file while it is read.
//
// It opens the file exactly as the worker would (the plan's flags, a link
// followed, the type checked before a read; file_open.h) and searches it with
// the worker's own matcher and line rules. It gives no facts where the worker
// must look itself:
// - for a file on another file system than its folder's (a file mounted over
//   an entry): the look-ahead reads only where reads end, and has asked that
//   of the folder's file system alone;
// - for a file whose frames pass the budget, which the worker streams
//   instead, so that what is kept ahead stays bounded;
// - when abandoned.
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include "engine/ahead/file_facts.h"
#include "engine/text/text_search.h"
#include "engine/walk/walk_plan.h"

namespace quarrix {

class FileSearcher {
 public:
  static constexpr std::size_t kBudget = 1 << 20;

  explicit FileSearcher(std::size_t budget = kBudget) : budget_(budget) {}
  virtual ~FileSearcher() = default;

  // The file `name` of the open folder `folder`, which lies on the file
  // system `folderDevice`, searched with `search` (the calling thread's
  // own). abandoned is asked between blocks: true ends the search without
  // facts. May be called from any thread.
  virtual std::optional<FileFacts> Search(const WalkPlan& plan, TextSearch& search, int folder,
                                          dev_t folderDevice, const char* name,
                                          const std::function<bool()>& abandoned);

 private:
  std::size_t budget_;
};

// The one that reads the file system, with the default budget.
std::shared_ptr<FileSearcher> SystemFileSearcher();

}  // namespace quarrix
