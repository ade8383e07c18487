// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/recording_port.h"

#include "engine/exception.h"

namespace quarrix::testing {

// Stores what a search tells its window in public lists that a test can read afterwards. Calls
// that record make their refusal check first, if they have one, then store a copy, then run the
// hook if it is set, so a hook finds its own event already last in the list and a refused call
// leaves nothing behind. The text getters turn the stored lines into plain strings to compare, and
// the worker's run drives a whole search against the port.
const char* ColorName(PaneColor color) {
  if (color == clBlack) return "black";
  if (color == clNavy) return "navy";
  if (color == clBlue) return "blue";
  if (color == clRed) return "red";
  return "other";
}

std::vector<std::string> RecordingPort::Texts() const {
  std::vector<std::string> texts;
  for (const RecordedLine& line : Lines) texts.push_back(line.Text);
  return texts;
}

std::vector<std::string> RecordingPort::StyledTexts() const {
  std::vector<std::string> texts;
  for (const RecordedLine& line : Lines) {
    std::string style = ColorName(line.Attributes.Color);
    if (line.Attributes.Size != TextAttributes{}.Size)
      style += ' ' + std::to_string(line.Attributes.Size);
    texts.push_back(style + '|' + line.Text);
  }
  return texts;
}

void RecordingPort::Clear() {
  Lines.clear();
  resultLines_ = 0;
  StatusTexts.clear();
  Errors.clear();
  OpenFailures.clear();
  PassedOver.clear();
  PassedOverReports.clear();
}

void RecordingPort::AppendLine(std::string_view text, const TextAttributes& attributes,
                               LineKind kind, const LineOrigin& origin) {
  // Only result lines use up the capacity: with Capacity 2 the third one throws before it is
  // counted or stored, while a summary line still goes in.
  if (IsResultLine(kind)) {
    if (resultLines_ >= Capacity) throw Exception("The result pane is full");
    ++resultLines_;
  }
  Lines.push_back({std::string(text), attributes, kind, origin});
  if (OnLine) OnLine(Lines.back());
}

void RecordingPort::ShowStatusText(std::string_view text) {
  if (!FailOnStatus.empty() && text == FailOnStatus) throw Exception("status bar failure");
  StatusTexts.emplace_back(text);
  if (OnStatus) OnStatus(StatusTexts.back());
}

void RecordingPort::ShowError(std::string_view message) {
  Errors.emplace_back(message);
  if (OnError) OnError(Errors.back());
}

void RecordingPort::ReportOpenFailure(std::string_view path, int errorNumber) {
  OpenFailures.emplace_back(path, errorNumber);
  if (OnReport) OnReport();
}

void RecordingPort::ReportPassedOver(std::string_view path) {
  PassedOver.emplace_back(path);
  if (OnReport) OnReport();
}

void RecordingPort::ReportReadFailure(std::string_view path, int errorNumber) {
  ReadFailures.emplace_back(path, errorNumber);
  if (OnReport) OnReport();
}

bool RecordedWorker::Run(const SearchCriteria& criteria) {
  if (!Worker.StartSearch(criteria)) return false;
  // The hand-overs are served on the calling thread, so the port's hooks run inside this call,
  // before it returns.
  Worker.ServeUntilIdle();
  return true;
}

}  // namespace quarrix::testing
