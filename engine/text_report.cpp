// SPDX-License-Identifier: GPL-3.0-or-later
// ReportFile's text mode: which entries are opened, and how what the text
// search finds in a file becomes pane lines, written through the worker's
// write path. The search says what a frame holds; the look of each line is
// decided here.
#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/read_ahead.h"
#include "engine/text_search.h"
#include "engine/thread_dir.h"

namespace quarrix {

class ReportFileTextSink : public TextSearchSink {
 public:
  ReportFileTextSink(ThreadDir& worker, const std::string& fullPath)
      : worker_(worker), fullPath_(fullPath) {}

  void FrameBegin(std::uint64_t matchLine) override {
    if (!origin_.Path) {
      // The file line comes before the file's first frame; the file's path
      // is made once, for every line about the file to share.
      origin_.Path = std::make_shared<const std::string>(fullPath_);
      worker_.WriteFileLine(origin_);
    }
    matchLine_ = matchLine;
    worker_.OutLine.assign("\t--- BEGIN Line ").append(std::to_string(matchLine));
    Write(clNavy, LineKind::FrameBegin, matchLine);
  }

  void FrameLine(std::string_view text, std::uint64_t lineNumber, bool holdsText) override {
    worker_.OutLine.assign("\t\t").append(text);
    Write(holdsText ? clBlue : clBlack, holdsText ? LineKind::MatchLine : LineKind::ContextLine,
          lineNumber);
  }

  void FrameEnd() override {
    worker_.OutLine.assign("\t--- END");
    Write(clNavy, LineKind::FrameEnd, matchLine_);
  }

  bool QuitRequested() override { return worker_.StopsNow(); }

 private:
  void Write(PaneColor color, LineKind kind, std::uint64_t lineNumber) {
    worker_.PaneAttributes->Color = color;
    origin_.LineNumber = lineNumber;
    worker_.WriteLine(kind, origin_);
  }

  ThreadDir& worker_;
  const std::string& fullPath_;
  LineOrigin origin_;
  std::uint64_t matchLine_ = 0;
};

namespace {

// Whether the entry is the excluded file, settled before anything is
// opened; only an entry with the excluded file's inode costs a status call.
bool IsExcluded(int folder, const TSearchRec& entry, const std::optional<FileIdentity>& excluded) {
  if (!excluded || entry.Inode != excluded->Inode) return false;
  struct stat status {};
  return fstatat(folder, entry.Name.c_str(), &status, 0) == 0 &&
         FileIdentity{status.st_dev, status.st_ino} == *excluded;
}

}  // namespace

void ThreadDir::ReportSearchedFile(const std::string& fullPath) {
  // Every examined entry counts, whether or not it opens or matches.
  ++FileCount;
  if (readAhead_) readAhead_->EntryExamined();
  // Only a regular file is opened: opening a FIFO would release a writer
  // waiting for its reader, and opening a device may act on the device.
  if (!SearchRec.Regular) {
    if (SearchRec.TargetError != 0) ReportOpenFailure(fullPath, SearchRec.TargetError);
    return;
  }
  const auto passOver = [&] {
    if (OnExcludedFile) OnExcludedFile(fullPath);
  };
  if (IsExcluded(currentFolder_, SearchRec, ExcludedFile)) return passOver();
  FileByteSource file;
  if (!file.Open(currentFolder_, SearchRec.Name)) {
    if (file.OpenError() != 0) ReportOpenFailure(fullPath, file.OpenError());
    return;
  }
  // The entry's inode may differ from the file's (a link, a file mounted
  // over another): the open file's own identity settles it.
  if (ExcludedFile && file.Identity() == *ExcludedFile) return passOver();
  SearchRec.Size = static_cast<std::int64_t>(file.Size());
  ReportFileTextSink sink(*this, fullPath);
  textSearch_->SearchSource(file, sink);
}

}  // namespace quarrix
