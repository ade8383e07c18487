// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TextReport: a text search's report of each file the listing hands it
// (directory_listing.h): the plan's opening of the file (walk_plan.h), or
// what a helper found in it (look_ahead.h), and how what the search finds
// becomes the file's lines, written through the worker's write path
// (thread_dir.h). The search says what a frame holds; the look of each line
// is decided here.
#include <cstdint>
#include <string>

#include "engine/ahead/file_facts.h"
#include "engine/file_identity.h"
#include "engine/search_criteria.h"
#include "engine/text/text_search.h"

namespace quarrix {

class DirectoryListing;
class SearchRun;
class ThreadDir;

class TextReport {
 public:
  // Throws Exception for a pattern that does not compile.
  TextReport(ThreadDir& worker, SearchRun& run, DirectoryListing& listing,
             const std::string& searchText, const MatchOptions& matching);

  // Reports the worker's SearchRec, an entry the listing visits.
  void ReportSearchedFile(const std::string& fullPath);
  // The run's one file when it reads the worker's InputDescriptor in place
  // of a walk.
  void SearchInput();

 private:
  friend class ReportFileTextSink;

  // Reports SearchRec's file from what a helper found in it, as the
  // worker's own search of it would.
  void ReportFacts(const std::string& fullPath, const FileFacts& facts);
  // What the open of SearchRec's file found, by the worker or a helper: a
  // failure or the excluded file is reported, and SearchRec takes the size
  // of a file to search. Whether the file is to be searched.
  bool ReportOpen(const std::string& fullPath, bool opened, int openError,
                  const FileIdentity& identity, std::uint64_t size);
  void ReportPassedOver(const std::string& fullPath);

  ThreadDir& worker_;
  SearchRun& run_;
  DirectoryListing& listing_;
  TextSearch search_;
};

}  // namespace quarrix
