// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SearchRun: one run of the worker (thread_dir.h), on its thread: the run's
// beginning, the walk of its plan in walk order (directory_walk.cpp), each
// folder listed as it is come to (directory_listing.h) and, with a search
// text, each file's report (text_report.h); the helpers that do the walk's
// work ahead of it (look_ahead.h); and the summary and the end. A stop
// request is noticed on entry to each folder only.
//
// Made for one run and dropped after it, so that no run sees what an
// earlier one left.
#include <memory>
#include <optional>
#include <string>

#include "engine/ahead/folder_facts.h"
#include "engine/directory_listing.h"
#include "engine/file_identity.h"
#include "engine/text_report.h"
#include "engine/walk/folder_entries.h"
#include "engine/walk/walk.h"
#include "engine/walk/walk_plan.h"

namespace quarrix {

class LookAhead;
class ThreadDir;

class SearchRun {
 public:
  explicit SearchRun(ThreadDir& worker);
  SearchRun(const SearchRun&) = delete;
  SearchRun& operator=(const SearchRun&) = delete;
  ~SearchRun();

  // The whole run, from BeginSearch to EndSearch.
  void Run();

  // --- For the listing and the report, during the walk. ---

  // The run's rules of what is entered, visited and opened.
  const WalkPlan& Plan() const { return *plan_; }
  // The folder being listed: its descriptor, which the walk holds; its
  // entries, read in one go before the listing begins, unless a helper
  // read it (then Facts() has what the helper found there).
  int Folder() const { return folder_; }
  const FolderEntries& Entries() const { return entries_; }
  const FolderFacts* Facts() const { return facts_.get(); }
  // The helpers, when the run has any.
  LookAhead* Ahead() const { return ahead_.get(); }
  // The text search's report, when the run has a search text.
  TextReport* Report() const { return report_.get(); }

  // Tell the port (WindowPort::ReportOpenFailure, ReportReadFailure); a
  // port that fails to take one fails the run as any other failure of the
  // walk does.
  void ReportOpenFailure(const std::string& path, int errorNumber);
  void ReportReadFailure(const std::string& path, int errorNumber);

 private:
  void BeginSearch();
  void EndSearch();
  void WriteSummaryLines();

  void ScanDirectory(std::string spec);
  // Reads the folder the walk is in, or takes what a helper read there,
  // lists it, and has the walk take its subfolders from it.
  void VisitFolder(Walk& walk);
  // Starts the helpers when there are any to start, for a walk from the
  // open folder `start`, of identity startIdentity; the run's end stops
  // them.
  void StartLookAhead(int start, const FileIdentity& startIdentity);

  ThreadDir& worker_;
  std::optional<WalkPlan> plan_;
  FolderEntries entries_;
  int folder_ = -1;
  std::shared_ptr<const FolderFacts> facts_;
  std::unique_ptr<LookAhead> ahead_;
  DirectoryListing listing_;
  std::unique_ptr<TextReport> report_;
};

}  // namespace quarrix
