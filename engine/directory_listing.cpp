// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/directory_listing.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/date_time.h"
#include "engine/exception.h"
#include "engine/path_parts.h"
#include "engine/search_run.h"
#include "engine/text_report.h"
#include "engine/thread_dir.h"
#include "engine/walk/attributes.h"
#include "engine/walk/enumeration.h"
#include "engine/walk/walk_plan.h"

namespace quarrix {
namespace {

// Puts the pane's size back when a file line has been written, or has
// failed to be: a failed append must not leave later lines two points larger.
class SizeRestorer {
 public:
  explicit SizeRestorer(TextAttributes& attributes)
      : attributes_(attributes), size_(attributes.Size) {}
  SizeRestorer(const SizeRestorer&) = delete;
  SizeRestorer& operator=(const SizeRestorer&) = delete;
  ~SizeRestorer() { attributes_.Size = size_; }
  int Size() const { return size_; }

 private:
  TextAttributes& attributes_;
  int size_;
};

}  // namespace

void DirectoryListing::ListDirectory(std::string spec) {
  ThreadDir& w = worker_;
  const WalkPlan& plan = run_.Plan();
  bool headerPending = true;
  const EntryDetail detail = plan.VisitDetail();
  try {
    const std::string directory = DirectoryPart(spec);
    auto report = [&] {
      if (headerPending) {
        w.PaneAttributes->Color = clRed;
        w.DirHeader = directory.empty() ? "<Directory> Current" : "<Directory> " + directory;
        dirPath_ = std::make_shared<const std::string>(FolderPath(directory));
        // The folder's path stands at the front of its part of the header:
        // FolderPath only takes slashes off its end.
        const std::size_t slash = dirPath_->rfind(kPathSeparator);
        dirNameAt_ = directory.empty() ? LineOrigin::kNowhere
                                       : w.DirHeader.size() - directory.size() +
                                             (slash == std::string::npos ? 0 : slash + 1);
        headerPending = false;
      }
      ReportFile(directory + w.SearchRec.Name, w.SearchText);
    };

    // Whether the entry is visited; what the size range leaves out counts.
    const auto visited = [&] {
      const Visit visit = plan.Visiting(w.SearchRec);
      if (visit == Visit::OutsideSizeRange) w.passedOver_.Add(PassedOver::OutsideSizeRange);
      return visit == Visit::Visited;
    };
    if (const FolderFacts* facts = run_.Facts()) {
      // A helper enumerated the folder as below, a moment before, and
      // counted what it passed over there.
      w.passedOver_.Add(facts->Passed);
      for (const VisitedEntry& entry : facts->Visited) {
        if (w.StopsNow()) break;
        entry.CopyTo(w.SearchRec);
        report();
      }
    } else if (EnumFirst(run_.Entries(), run_.Folder(), NamePart(spec), faAnyFile, w.SearchRec,
                         detail)) {
      if (visited()) report();
      while (EnumNext(w.SearchRec)) {
        if (!visited()) continue;
        if (w.StopsNow()) break;
        report();
      }
    }
  } catch (const Exception& failure) {
    w.ShowFailure(failure.what());
  }
  EnumClose(w.SearchRec);
}

void DirectoryListing::ReportFile(std::string fullPath, std::string searchText) {
  try {
    if (!fullPath.empty() && !searchText.empty()) {
      run_.Report()->ReportSearchedFile(fullPath);
    } else {
      ReportListedFile(fullPath);
    }
  } catch (const Exception& failure) {
    worker_.ShowFailure(failure.what());
  }
}

void DirectoryListing::ReportListedFile(const std::string& fullPath) {
  ThreadDir& w = worker_;
  TDateTime modified = 0;
  if (w.UseDateTime) {
    try {
      modified = FileTimeToDateTime(w.SearchRec.Time);
    } catch (const Exception& failure) {
      // The conversion knows only the fields; the user needs to know the file.
      throw Exception(fullPath + ": " + failure.what());
    }
    if (modified < w.RangeStart || modified > w.RangeEnd) return;
  }
  if (w.LastDirHeader != w.DirHeader) {
    w.PaneAttributes->Color = clRed;
    w.OutLine = w.DirHeader;
    LineOrigin header{dirPath_};
    header.NameAt = dirNameAt_;
    w.WriteLine(LineKind::DirectoryHeader, header);
    w.LastDirHeader = w.DirHeader;
  }
  LineOrigin origin{std::make_shared<const std::string>(fullPath)};
  origin.Modified = w.SearchRec.Time;
  WriteFileLine(std::move(origin),
                w.UseDateTime ? std::optional<TDateTime>(modified) : std::nullopt);
  ++w.FileCount;
}

void DirectoryListing::WriteFileLine(LineOrigin origin, std::optional<TDateTime> shownTime) {
  ThreadDir& w = worker_;
  std::string& line = w.OutLine;
  w.PaneAttributes->Color = clBlack;
  SizeRestorer restorer(*w.PaneAttributes);
  w.PaneAttributes->Size = restorer.Size() + 2;
  line = "  File : ";
  origin.NameAt = line.size();
  line += w.SearchRec.Name;
  line += ' ';
  line += std::to_string(w.SearchRec.Size);
  line += " Bytes";
  origin.Size = w.SearchRec.Size;
  if (shownTime) {
    line += ", Date ";
    origin.DateAt = line.size();
    line += DateTimeText(*shownTime);
  }
  w.WriteLine(LineKind::FileLine, origin);
}

}  // namespace quarrix
