// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ahead/file_searcher.h"

#include "engine/text/text_stream.h"

namespace quarrix {

// Opens one file, searches it through a recorder and returns its facts, or nullopt to leave the
// file to the worker. A failed open still counts as facts, carrying its error number.
std::optional<FileFacts> FileSearcher::Search(const WalkPlan& plan, TextSearch& search, int folder,
                                              dev_t folderDevice, const char* name,
                                              const std::function<bool()>& abandoned) {
  FileFacts facts;
  FileByteSource file;
  if (!file.Open(folder, name)) {
    facts.OpenError = file.OpenError();
    return facts;
  }
  facts.Opened = true;
  facts.Identity = file.Identity();
  if (plan.IsExcludedFile(facts.Identity)) return facts;
  if (facts.Identity.Device != folderDevice) return std::nullopt;
  facts.Size = file.Size();
  facts.Modified = file.ModifiedSeconds();

  FactsRecorder recorder(facts, budget_, abandoned);
  facts.Outcome = search.SearchSource(file, recorder);
  // Tested before the outcome, which alone does not tell that lines were dropped from the last
  // frame.
  if (recorder.Dropped()) return std::nullopt;
  switch (facts.Outcome) {
    case TextSearchOutcome::Searched: return facts;
    case TextSearchOutcome::ReadFailed: facts.ReadError = search.ReadError(); return facts;
    case TextSearchOutcome::Quit: break;
  }
  return std::nullopt;
}

// Concurrent first calls are serialised by the static's initialisation, and each caller shares the
// same searcher.
std::shared_ptr<FileSearcher> SystemFileSearcher() {
  // Never destroyed: a helper may still search while the process ends.
  static const auto* const system =
      new std::shared_ptr<FileSearcher>(std::make_shared<FileSearcher>());
  return *system;
}

}  // namespace quarrix
