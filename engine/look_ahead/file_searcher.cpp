// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/look_ahead/file_searcher.h"

#include <cerrno>

#include "engine/text/text_stream.h"

namespace quarrix {

// A file that cannot be opened, is excluded or fails to read still yields facts, so the worker can
// report it without a second try; an empty result leaves the file to the worker.
FileSearcher::Result FileSearcher::Search(const WalkPlan& plan, TextSearch& search, int folder,
                                          const char* name,
                                          const std::function<bool()>& abandoned) {
  FileFacts facts;
  FileByteSource file;
  if (!file.Open(folder, name)) {
    facts.OpenError = file.OpenError();
    return {std::move(facts)};
  }
  facts.Opened = true;
  facts.Identity = file.Identity();
  if (plan.IsExcludedFile(facts.Identity)) return {std::move(facts)};
  facts.Size = file.Size();
  facts.Modified = file.ModifiedSeconds();

  file.ReadOnlyWhatIsCached();
  FactsRecorder recorder(facts, budget_, abandoned);
  facts.Outcome = search.SearchSource(file, recorder);
  switch (facts.Outcome) {
    case TextSearchOutcome::Searched: return {std::move(facts)};
    case TextSearchOutcome::ReadFailed:
      // EAGAIN here means a block was not in the cache, not a broken file, so it must not end up
      // in the facts as a read error.
      if (search.ReadError() == EAGAIN) return {std::nullopt, true};
      facts.ReadError = search.ReadError();
      return {std::move(facts)};
    case TextSearchOutcome::Quit: break;
  }
  // Whatever the recorder gathered before the quit is partial, so it is dropped with `facts`.
  return {};
}

std::shared_ptr<FileSearcher> SystemFileSearcher() {
  static const auto system = std::make_shared<FileSearcher>();
  return system;
}

}  // namespace quarrix
