// SPDX-License-Identifier: GPL-3.0-or-later
// The run's beginning, its summary and its end; the walk between them is in
// directory_walk.cpp.
#include "engine/search_run.h"

#include <string>

#include "engine/ahead/look_ahead.h"
#include "engine/exception.h"
#include "engine/thread_dir.h"

namespace quarrix {

SearchRun::SearchRun(ThreadDir& worker) : worker_(worker), listing_(worker, *this) {}

SearchRun::~SearchRun() = default;

void SearchRun::Run() {
  BeginSearch();
  ScanDirectory(worker_.FileSpec);
  // The helpers end before the summary: nothing they might still do
  // belongs to this run.
  ahead_.reset();
  facts_.reset();
  WriteSummaryLines();
  EndSearch();
}

void SearchRun::BeginSearch() {
  ThreadDir& w = worker_;
  w.handOver_.Run([&] { w.OwnerWindow->SetBusyCursor(true); });
  w.LastDirHeader.clear();
  w.lastFailureShown_.clear();
  w.FileCount = 0;
  w.passedOver_.Clear();
  w.StopRequested = false;
  w.StopNowRequested = false;
  w.Busy = true;
  w.handOver_.Run([&] {
    w.OwnerWindow->SetAnimationActive(true);
    // The window has just emptied the pane, which leaves it with its
    // default attributes.
    w.currentAttributes_ = w.OwnerWindow->DefaultAttributes();
  });
  w.PaneAttributes = &w.currentAttributes_;
  if (!w.SearchText.empty()) {
    try {
      report_ = std::make_unique<TextReport>(w, *this, listing_, w.SearchText, w.Matching);
    } catch (const Exception& failure) {
      // A front end refuses a pattern that does not compile before it
      // starts; one that did not is told here, and nothing is searched.
      w.ShowFailure(failure.what());
    }
  }
}

void SearchRun::EndSearch() {
  ThreadDir& w = worker_;
  w.handOver_.Run([&] {
    w.OwnerWindow->SetBusyCursor(false);
    w.OwnerWindow->SetAnimationActive(false);
  });
  w.Busy = false;
  w.handOver_.Run([&] { w.OwnerWindow->ShowStatusText(""); });
}

void SearchRun::WriteSummaryLines() {
  ThreadDir& w = worker_;
  try {
    if (w.StopRequested) {
      w.OutLine = ThreadDir::kHaltedLine;
      w.WriteLine(LineKind::Summary);
    }
    w.OutLine = ThreadDir::CountLine(w.FileCount);
    w.WriteLine(LineKind::Summary);
    const PassedOverCounts passed = w.passedOver_.Snapshot();
    w.handOver_.Run([&] { w.OwnerWindow->ReportPassedOverCounts(passed); });
  } catch (const Exception&) {
    // The pane keeps room for these two lines; a pane that still refuses
    // them has nowhere to show why either. The run must end all the same.
  }
}

}  // namespace quarrix
