// SPDX-License-Identifier: GPL-3.0-or-later
// ReportFile's text mode: the plan's opening of a file (walk_plan.h), and
// how what the text search finds in it becomes pane lines, written through the worker's
// write path. The search says what a frame holds; the look of each line is
// decided here.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/date_time.h"
#include "engine/ahead/look_ahead.h"
#include "engine/text/text_search.h"
#include "engine/thread_dir.h"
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
  if (!WalkPlan::IsOpenable(SearchRec)) {
    if (SearchRec.TargetError != 0 && !WalkPlan::LeadsNowhere(SearchRec.TargetError)) {
      ReportOpenFailure(fullPath, SearchRec.TargetError);
    }
    return;
  }
  if (plan_->IsExcludedEntry(currentFolder_, SearchRec)) return ReportPassedOver(fullPath);
  if (ahead_) {
    if (const std::optional<FileFacts> facts = ahead_->FactsForFile(SearchRec.Name, currentFolder_)) {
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
