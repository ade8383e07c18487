// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// DirectoryListing: the listing of one folder of a run (search_run.h), and
// the report of each entry it accepts: a listing's lines, header and file
// lines, or the entry handed to the text search's report (text_report.h).
// Its lines go out through the worker's write path (thread_dir.h).
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "engine/date_time.h"
#include "engine/window_port.h"

namespace quarrix {

class SearchRun;
class ThreadDir;

class DirectoryListing {
 public:
  DirectoryListing(ThreadDir& worker, SearchRun& run) : worker_(worker), run_(run) {}

  // Lists the folder the run is in; spec: its folder part and the mask.
  void ListDirectory(std::string spec);
  // "  File : name size Bytes" for the worker's SearchRec, and ", Date " and
  // the time when one is to be shown; black, two points larger than the
  // current size, which is restored on every way out. The line's origin
  // gets the facts the line shows.
  void WriteFileLine(LineOrigin origin, std::optional<TDateTime> shownTime = std::nullopt);

 private:
  void ReportFile(std::string fullPath, std::string searchText);
  void ReportListedFile(const std::string& fullPath);

  ThreadDir& worker_;
  SearchRun& run_;
  // The folder's path, which every line about the folder shares, and where
  // the header shows its last part (LineOrigin::NameAt).
  std::shared_ptr<const std::string> dirPath_;
  std::size_t dirNameAt_ = LineOrigin::kNowhere;
};

}  // namespace quarrix
