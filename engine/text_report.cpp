// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/ahead/look_ahead.h"
#include "engine/date_time.h"
#include "engine/directory_listing.h"
#include "engine/exception.h"
#include "engine/search_run.h"
#include "engine/text/text_search.h"
#include "engine/text_report.h"
#include "engine/thread_dir.h"
#include "engine/walk/attributes.h"
#include "engine/walk/walk_plan.h"

namespace quarrix {

// Searches one file, or an open descriptor, for text and writes each frame found as coloured lines
// through the worker. ReportSearchedFile filters the entry, then uses a helper's facts or opens
// the file itself; both ways pass through ReportOpen and feed the same kind of sink, so their
// lines look alike. The sink fills the worker's OutLine and colour before each WriteLine.
// ReportOpen stores the size in SearchRec before a sink is made.
class ReportFileTextSink : public TextSearchSink {
 public:
  // Keeps a reference to fullPath, so the string must outlive the sink.
  ReportFileTextSink(TextReport& report, const std::string& fullPath, time_t modified)
      : worker_(report.worker_),
        listing_(report.listing_),
        fullPath_(fullPath),
        modified_(modified) {}

  void FrameBegin(std::uint64_t matchLine, std::uint64_t matchFileLine) override {
    // An empty Path marks the first frame, so a file without frames gets no file line.
    if (!origin_.Path) {
      // The file line comes before the file's first frame; the file's path
      // is made once, for every line about the file to share.
      origin_.Path = std::make_shared<const std::string>(fullPath_);
      // A copy, so that Modified goes with the file line alone and not with the frame lines that
      // reuse origin_.
      LineOrigin fileLine = origin_;
      fileLine.Modified = LocalTimeFields(modified_);
      listing_.WriteFileLine(std::move(fileLine));
    }
    // Kept for FrameEnd, which is given no numbers of its own.
    matchLine_ = matchLine;
    matchFileLine_ = matchFileLine;
    worker_.OutLine.assign("\t--- BEGIN Line ").append(std::to_string(matchLine));
    Write(clNavy, LineKind::FrameBegin, matchLine, matchFileLine);
  }

  void FrameLine(std::string_view text, std::uint64_t lineNumber, std::uint64_t fileLineNumber,
                 bool holdsText) override {
    worker_.OutLine.assign(kFrameLineIndent).append(text);
    // The offset is 2, the length of the indent, and tells where the file's own text starts in
    // OutLine.
    Write(holdsText ? clBlue : clBlack, holdsText ? LineKind::MatchLine : LineKind::ContextLine,
          lineNumber, fileLineNumber, kFrameLineIndent.size());
  }

  void FrameEnd() override {
    worker_.OutLine.assign("\t--- END");
    Write(clNavy, LineKind::FrameEnd, matchLine_, matchFileLine_);
  }

  // A plain stop request does not count here: after it the file is still searched to its end.
  bool QuitRequested() override { return worker_.StopsNow(); }

 private:
  // A frame's lines of the file stand two tabs in.
  static constexpr std::string_view kFrameLineIndent = "\t\t";

  // Expects OutLine to be filled already. origin_ is reused from line to line, so each field is
  // set every time; without the default for lineTextAt, an END line would keep the offset of the
  // frame line before it.
  void Write(PaneColor color, LineKind kind, std::uint64_t lineNumber, std::uint64_t fileLineNumber,
             std::size_t lineTextAt = LineOrigin::kNowhere) {
    worker_.PaneAttributes->Color = color;
    origin_.LineNumber = lineNumber;
    origin_.FileLineNumber = fileLineNumber;
    origin_.LineTextAt = lineTextAt;
    worker_.WriteLine(kind, origin_);
  }

  ThreadDir& worker_;
  DirectoryListing& listing_;
  const std::string& fullPath_;
  time_t modified_;  // as the open found it: a link's target's
  LineOrigin origin_;
  std::uint64_t matchLine_ = 0;
  std::uint64_t matchFileLine_ = 0;
};

TextReport::TextReport(ThreadDir& worker, SearchRun& run, DirectoryListing& listing,
                       const std::string& searchText, const MatchOptions& matching)
    : worker_(worker), run_(run), listing_(listing), search_(searchText, matching) {}

void TextReport::ReportSearchedFile(const std::string& fullPath) {
  TSearchRec& entry = worker_.SearchRec;
  // Every examined entry counts, whether or not it opens or matches.
  ++worker_.FileCount;
  if (!WalkPlan::IsOpenable(entry)) {
    // Three outcomes: a target error is reported unless it only means that the link leads nowhere,
    // a non-folder without an error is tallied as a special file, and the rest is left out
    // silently.
    if (entry.TargetError != 0 && !WalkPlan::LeadsNowhere(entry.TargetError)) {
      run_.ReportOpenFailure(fullPath, entry.TargetError);
    } else if (entry.TargetError == 0 && (entry.Attr & faDirectory) == 0) {
      worker_.passedOver_.Add(PassedOver::SpecialFile);
    }
    return;
  }
  const int folder = run_.Folder();
  // Tested before the open, so an excluded file recognised from its entry is neither opened nor
  // looked up in the look-ahead.
  if (run_.Plan().IsExcludedEntry(folder, entry)) return ReportPassedOver(fullPath);
  if (LookAhead* ahead = run_.Ahead()) {
    const std::function<bool()> stopsNow = [this] { return worker_.StopsNow(); };
    // Without facts from a helper the worker falls through and searches the file itself.
    if (const std::optional<FileFacts> facts = ahead->FactsForFile(entry.Name, folder, stopsNow)) {
      return ReportFacts(fullPath, *facts);
    }
  }
  FileByteSource file;
  const bool opened = file.Open(folder, entry.Name);
  if (!ReportOpen(fullPath, opened, file.OpenError(), file.Identity(), file.Size())) return;
  ReportFileTextSink sink(*this, fullPath, file.ModifiedSeconds());
  // A read can fail after frames were written; those lines stay, and the failure is reported after
  // them.
  if (search_.SearchSource(file, sink) == TextSearchOutcome::ReadFailed) {
    run_.ReportReadFailure(fullPath, search_.ReadError());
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
      // A read interrupted by a signal is tried again, since returning -1 would pass for a read
      // failure.
      if (got >= 0 || errno != EINTR) return got;
    }
  }

 private:
  int fd_;
};

}  // namespace

void TextReport::SearchInput() {
  ThreadDir& w = worker_;
  ++w.FileCount;
  try {
    struct stat status {};
    // A failed fstat does not stop the search: size and time are then 0, and the descriptor is
    // read all the same.
    const bool known = ::fstat(w.InputDescriptor, &status) == 0;
    w.SearchRec.Name = w.FileSpec;
    // A pipe's size is not known before its end; the file line comes first.
    w.SearchRec.Size = known && S_ISREG(status.st_mode) ? status.st_size : 0;
    ReportFileTextSink sink(*this, w.FileSpec, known ? status.st_mtime : 0);
    DescriptorSource input(w.InputDescriptor);
    if (search_.SearchSource(input, sink) == TextSearchOutcome::ReadFailed) {
      run_.ReportReadFailure(w.FileSpec, search_.ReadError());
    }
  } catch (const Exception& failure) {
    // ShowFailure also sets StopRequested, so the failure ends here as a stopped run.
    w.ShowFailure(failure.what());
  }
}

void TextReport::ReportFacts(const std::string& fullPath, const FileFacts& facts) {
  // Keeps the order of the worker's own search: the open's result first, then the frames, then a
  // read failure.
  if (!ReportOpen(fullPath, facts.Opened, facts.OpenError, facts.Identity, facts.Size)) return;
  ReportFileTextSink sink(*this, fullPath, facts.Modified);
  if (Replay(facts, sink) == TextSearchOutcome::ReadFailed) {
    run_.ReportReadFailure(fullPath, facts.ReadError);
  }
}

bool TextReport::ReportOpen(const std::string& fullPath, bool opened, int openError,
                            const FileIdentity& identity, std::uint64_t size) {
  if (!opened) {
    // A failed open with error 0 is skipped without a report.
    if (openError != 0) run_.ReportOpenFailure(fullPath, openError);
    return false;
  }
  // Checked again by the identity the open found, which may differ from what the entry showed.
  if (run_.Plan().IsExcludedFile(identity)) {
    ReportPassedOver(fullPath);
    return false;
  }
  worker_.SearchRec.Size = static_cast<std::int64_t>(size);
  return true;
}

void TextReport::ReportPassedOver(const std::string& fullPath) {
  // The worker may reach its window only by way of its HandOver, so the call is run through it.
  worker_.handOver_.Run([&] { worker_.OwnerWindow->ReportPassedOver(fullPath); });
}

}  // namespace quarrix
