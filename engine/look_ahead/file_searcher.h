// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// FileSearcher: the text search of one file ahead of the worker
// (match_look_ahead.h), with what it finds kept as facts (file_facts.h) for
// the worker to report. Behind a seam, so that tests can hold a search in a
// call or change a file while it is read.
//
// It opens the file exactly as the worker would (the plan's flags, a link
// followed, the type checked before a read; file_open.h) and searches it with
// the worker's own matcher and line rules. It gives no facts where the worker
// must look itself:
// - for a file that is not in the page cache: on a cold tree the helpers
//   leave the disk to the warmers (file_read_ahead.h), which read in walk
//   order;
// - for a file whose frames pass the budget, which the worker streams
//   instead, so that what is kept ahead stays bounded;
// - when abandoned.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include "engine/look_ahead/file_facts.h"
#include "engine/text/text_search.h"
#include "engine/walk/walk_plan.h"

namespace quarrix {

class FileSearcher {
 public:
  static constexpr std::size_t kBudget = 1 << 20;

  explicit FileSearcher(std::size_t budget = kBudget) : budget_(budget) {}
  virtual ~FileSearcher() = default;

  struct Result {
    std::optional<FileFacts> Facts;
    bool WouldWait = false;  // no facts: the file is not in the page cache
  };

  // The file `name` of the open folder `folder`, searched with `search` (the
  // calling thread's own). abandoned is asked between blocks: true ends the
  // search without facts. May be called from any thread.
  virtual Result Search(const WalkPlan& plan, TextSearch& search, int folder, const char* name,
                        const std::function<bool()>& abandoned);

 private:
  std::size_t budget_;
};

// The one that reads the file system, with the default budget.
std::shared_ptr<FileSearcher> SystemFileSearcher();

}  // namespace quarrix
