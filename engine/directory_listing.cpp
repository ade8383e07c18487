// SPDX-License-Identifier: GPL-3.0-or-later
// The listing of one folder and the report of each accepted entry.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/date_time.h"
#include "engine/exception.h"
#include "engine/path_parts.h"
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

void ThreadDir::ListDirectory(std::string spec) {
  bool headerPending = true;
  // A text search learns a file's size from its open, so it needs a status
  // call only where the folder's entry does not tell the kind.
  const EntryDetail detail = SearchText.empty() ? EntryDetail::Full : plan_->TextSearchDetail();
  try {
    const std::string directory = DirectoryPart(spec);
    auto report = [&] {
      if (headerPending) {
        PaneAttributes->Color = clRed;
        DirHeader = directory.empty() ? "<Directory> Current" : "<Directory> " + directory;
        dirPath_ = std::make_shared<const std::string>(FolderPath(directory));
        // The folder's path stands at the front of its part of the header:
        // FolderPath only takes slashes off its end.
        const std::size_t slash = dirPath_->rfind(kPathSeparator);
        dirNameAt_ = directory.empty() ? LineOrigin::kNowhere
                                       : DirHeader.size() - directory.size() +
                                             (slash == std::string::npos ? 0 : slash + 1);
        headerPending = false;
      }
      ReportFile(directory + SearchRec.Name, SearchText);
    };

    // Whether the entry is visited; what the size range leaves out counts.
    const auto visited = [&] {
      const Visit visit = plan_->Visiting(SearchRec);
      if (visit == Visit::OutsideSizeRange) passedOver_.Add(PassedOver::OutsideSizeRange);
      return visit == Visit::Visited;
    };
    if (EnumFirst(folderEntries_, currentFolder_, NamePart(spec), faAnyFile, SearchRec, detail)) {
      if (visited()) report();
      while (EnumNext(SearchRec)) {
        if (!visited()) continue;
        if (StopsNow()) break;
        report();
      }
    }
  } catch (const Exception& failure) {
    ShowFailure(failure.what());
  }
  EnumClose(SearchRec);
}

void ThreadDir::ReportFile(std::string fullPath, std::string searchText) {
  try {
    if (!fullPath.empty() && !searchText.empty()) {
      ReportSearchedFile(fullPath);
    } else {
      ReportListedFile(fullPath);
    }
  } catch (const Exception& failure) {
    ShowFailure(failure.what());
  }
}

void ThreadDir::ReportListedFile(const std::string& fullPath) {
  TDateTime modified = 0;
  if (UseDateTime) {
    try {
      modified = FileTimeToDateTime(SearchRec.Time);
    } catch (const Exception& failure) {
      // The conversion knows only the fields; the user needs to know the file.
      throw Exception(fullPath + ": " + failure.what());
    }
    if (modified < RangeStart || modified > RangeEnd) return;
  }
  if (LastDirHeader != DirHeader) {
    PaneAttributes->Color = clRed;
    OutLine = DirHeader;
    LineOrigin header{dirPath_};
    header.NameAt = dirNameAt_;
    WriteLine(LineKind::DirectoryHeader, header);
    LastDirHeader = DirHeader;
  }
  LineOrigin origin{std::make_shared<const std::string>(fullPath)};
  origin.Modified = SearchRec.Time;
  WriteFileLine(std::move(origin), UseDateTime ? std::optional<TDateTime>(modified) : std::nullopt);
  ++FileCount;
}

void ThreadDir::WriteFileLine(LineOrigin origin, std::optional<TDateTime> shownTime) {
  PaneAttributes->Color = clBlack;
  SizeRestorer restorer(*PaneAttributes);
  PaneAttributes->Size = restorer.Size() + 2;
  OutLine = "  File : ";
  origin.NameAt = OutLine.size();
  OutLine += SearchRec.Name;
  OutLine += ' ';
  OutLine += std::to_string(SearchRec.Size);
  OutLine += " Bytes";
  origin.Size = SearchRec.Size;
  if (shownTime) {
    OutLine += ", Date ";
    origin.DateAt = OutLine.size();
    OutLine += DateTimeText(*shownTime);
  }
  WriteLine(LineKind::FileLine, origin);
}

}  // namespace quarrix
