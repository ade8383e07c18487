// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A window port for tests: keeps every line with its attributes, every
// status text and error, every report of what was passed over, and can
// refuse appends or run a hook on any call.
// Like a real window it is only called on the thread serving hand-overs.
#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/search_criteria.h"
#include "engine/thread_dir.h"
#include "engine/window_port.h"

namespace quarrix::testing {

struct RecordedLine {
  std::string Text;
  TextAttributes Attributes;
  LineKind Kind = LineKind::FileLine;
  LineOrigin Origin;
};

class RecordingPort : public WindowPort {
 public:
  // Result lines the pane takes; past it an append throws "The result pane
  // is full". Summary lines are always taken.
  std::size_t Capacity = std::numeric_limits<std::size_t>::max();
  // Hooks, run inside the call (on the serving thread).
  std::function<void(const RecordedLine&)> OnLine;
  std::function<void(const std::string&)> OnStatus;
  std::function<void(const std::string&)> OnError;
  // Run by ReportOpenFailure, ReportPassedOver and ReportReadFailure, after
  // recording.
  std::function<void()> OnReport;
  // Throws Exception with this message from ShowStatusText when the text equals it.
  std::string FailOnStatus;

  std::vector<RecordedLine> Lines;
  std::vector<std::string> StatusTexts;
  std::vector<std::string> Errors;
  // What could not be opened: path and errno value.
  std::vector<std::pair<std::string, int>> OpenFailures;
  std::vector<std::string> PassedOver;
  // What could not be read to its end: path and errno value.
  std::vector<std::pair<std::string, int>> ReadFailures;
  // Each report of what a run passed over, with how many lines the pane
  // held when it came.
  std::vector<std::pair<std::size_t, PassedOverCounts>> PassedOverReports;
  bool BusyCursor = false;
  bool AnimationActive = false;
  int Scrolls = 0;

  // The pane's text, one line each, as the user reads it.
  std::vector<std::string> Texts() const;
  // Text lines prefixed with the colour name and size where they differ from
  // black at 8 points, e.g. "red|<Directory> /tmp/x/" or "black 10|  File : a 1 Bytes".
  std::vector<std::string> StyledTexts() const;
  void Clear();

  void AppendLine(std::string_view text, const TextAttributes& attributes, LineKind kind,
                  const LineOrigin& origin) override;
  void ScrollCaretIntoView() override { ++Scrolls; }
  void ShowStatusText(std::string_view text) override;
  void SetAnimationActive(bool active) override { AnimationActive = active; }
  void SetBusyCursor(bool busy) override { BusyCursor = busy; }
  void ShowError(std::string_view message) override;
  void ReportOpenFailure(std::string_view path, int errorNumber) override;
  void ReportPassedOver(std::string_view path) override;
  void ReportReadFailure(std::string_view path, int errorNumber) override;
  void ReportPassedOverCounts(const PassedOverCounts& counts) override {
    PassedOverReports.emplace_back(Lines.size(), counts);
  }

 private:
  std::size_t resultLines_ = 0;
};

// A worker bound to a recording port, for tests that run whole searches on
// the calling thread as the window's thread.
struct RecordedWorker {
  RecordingPort Port;
  ThreadDir Worker;  // declared after Port: destroyed first

  RecordedWorker() { Worker.OwnerWindow = &Port; }
  // Starts a run and serves it to its end. False when the worker was busy.
  bool Run(const SearchCriteria& criteria);
};

const char* ColorName(PaneColor color);

}  // namespace quarrix::testing
