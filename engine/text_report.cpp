// SPDX-License-Identifier: GPL-3.0-or-later
// ReportFile's text mode: the plan's opening of a file (walk_plan.h), and
// how what the text search finds in it becomes pane lines, written through the worker's
// write path. The search says what a frame holds; the look of each line is
// decided here.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/date_time.h"
#include "engine/exception.h"
#include "engine/look_ahead/match_look_ahead.h"
#include "engine/read_ahead/file_read_ahead.h"
#include "engine/text/text_search.h"
#include "engine/thread_dir.h"
#include "engine/walk/attributes.h"
#include "engine/walk/walk_plan.h"

namespace quarrix {

class ReportFileTextSink : public TextSearchSink {
 public:
  ReportFileTextSink(ThreadDir& worker, const std::string& fullPath, time_t modified)
      : worker_(worker), fullPath_(fullPath), modified_(modified) {}

  void FrameBegin(std::uint64_t matchLine) override {
    if (!origin_.Path) {
      // The file line comes before the file's first frame; the file's path
      // is made once, for every line about the file to share.
      origin_.Path = std::make_shared<const std::string>(fullPath_);
      LineOrigin fileLine = origin_;
      fileLine.Modified = LocalTimeFields(modified_);
      worker_.WriteFileLine(std::move(fileLine));
    }
    matchLine_ = matchLine;
    worker_.OutLine.assign("\t--- BEGIN Line ").append(std::to_string(matchLine));
    Write(clNavy, LineKind::FrameBegin, matchLine);
  }

  void FrameLine(std::string_view text, std::uint64_t lineNumber, bool holdsText) override {
    worker_.OutLine.assign(kFrameLineIndent).append(text);
    Write(holdsText ? clBlue : clBlack, holdsText ? LineKind::MatchLine : LineKind::ContextLine,
          lineNumber, kFrameLineIndent.size());
  }

  void FrameEnd() override {
    worker_.OutLine.assign("\t--- END");
    Write(clNavy, LineKind::FrameEnd, matchLine_);
  }

  bool QuitRequested() override { return worker_.StopsNow(); }

 private:
  // A frame's lines of the file stand two tabs in.
  static constexpr std::string_view kFrameLineIndent = "\t\t";

  void Write(PaneColor color, LineKind kind, std::uint64_t lineNumber,
             std::size_t lineTextAt = LineOrigin::kNowhere) {
    worker_.PaneAttributes->Color = color;
    origin_.LineNumber = lineNumber;
    origin_.LineTextAt = lineTextAt;
    worker_.WriteLine(kind, origin_);
  }

  ThreadDir& worker_;
  const std::string& fullPath_;
  time_t modified_;  // as the open found it: a link's target's
  LineOrigin origin_;
  std::uint64_t matchLine_ = 0;
};

void ThreadDir::ReportSearchedFile(const std::string& fullPath) {
  // Every examined entry counts, whether or not it opens or matches.
  ++FileCount;
  if (filesAhead_) filesAhead_->EntryExamined();
  if (matchesAhead_) matchesAhead_->EntryExamined();
  if (!WalkPlan::IsOpenable(SearchRec)) {
    if (SearchRec.TargetError != 0 && !WalkPlan::LeadsNowhere(SearchRec.TargetError)) {
      ReportOpenFailure(fullPath, SearchRec.TargetError);
    } else if (SearchRec.TargetError == 0 && (SearchRec.Attr & faDirectory) == 0) {
      passedOver_.Add(PassedOver::SpecialFile);
    }
    return;
  }
  if (plan_->IsExcludedEntry(currentFolder_, SearchRec)) return ReportPassedOver(fullPath);
  if (matchesAhead_) {
    if (const std::optional<FileFacts> facts = matchesAhead_->FactsForEntry(SearchRec.Name)) {
      return ReportFacts(fullPath, *facts);
    }
  }
  FileByteSource file;
  const bool opened = file.Open(currentFolder_, SearchRec.Name);
  if (!ReportOpen(fullPath, opened, file.OpenError(), file.Identity(), file.Size())) return;
  ReportFileTextSink sink(*this, fullPath, file.ModifiedSeconds());
  if (textSearch_->SearchSource(file, sink) == TextSearchOutcome::ReadFailed) {
    ReportReadFailure(fullPath, textSearch_->ReadError());
  }
}

namespace {

// A descriptor the front end holds open: read as it comes, never closed here.
class DescriptorSource final : public ByteSource {
 public:
  explicit DescriptorSource(int fd) : fd_(fd) {}
  ssize_t Read(char* buffer, std::size_t size) override {
    for (;;) {
      const ssize_t got = ::read(fd_, buffer, size);
      if (got >= 0 || errno != EINTR) return got;
    }
  }

 private:
  int fd_;
};

}  // namespace

void ThreadDir::SearchInput() {
  // A stream has nothing to list.
  if (!textSearch_) return;
  ++FileCount;
  try {
    struct stat status {};
    const bool known = ::fstat(InputDescriptor, &status) == 0;
    SearchRec.Name = FileSpec;
    // A pipe's size is not known before its end; the file line comes first.
    SearchRec.Size = known && S_ISREG(status.st_mode) ? status.st_size : 0;
    ReportFileTextSink sink(*this, FileSpec, known ? status.st_mtime : 0);
    DescriptorSource input(InputDescriptor);
    if (textSearch_->SearchSource(input, sink) == TextSearchOutcome::ReadFailed) {
      ReportReadFailure(FileSpec, textSearch_->ReadError());
    }
  } catch (const Exception& failure) {
    ShowFailure(failure.what());
  }
}

void ThreadDir::ReportFacts(const std::string& fullPath, const FileFacts& facts) {
  if (!ReportOpen(fullPath, facts.Opened, facts.OpenError, facts.Identity, facts.Size)) return;
  ReportFileTextSink sink(*this, fullPath, facts.Modified);
  if (Replay(facts, sink) == TextSearchOutcome::ReadFailed) {
    ReportReadFailure(fullPath, facts.ReadError);
  }
}

bool ThreadDir::ReportOpen(const std::string& fullPath, bool opened, int openError,
                           const FileIdentity& identity, std::uint64_t size) {
  if (!opened) {
    if (openError != 0) ReportOpenFailure(fullPath, openError);
    return false;
  }
  if (plan_->IsExcludedFile(identity)) {
    ReportPassedOver(fullPath);
    return false;
  }
  SearchRec.Size = static_cast<std::int64_t>(size);
  return true;
}

void ThreadDir::ReportPassedOver(const std::string& fullPath) {
  handOver_.Run([&] { OwnerWindow->ReportPassedOver(fullPath); });
}

}  // namespace quarrix
