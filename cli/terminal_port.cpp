// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/terminal_port.h"

#include <string>

#include "cli/error_text.h"
#include "engine/thread_dir.h"

namespace quarrix {
namespace {

// Turns a search's port calls into output: lines are formatted into the output buffer's pending
// text, messages go to errorFd_. Public calls take mutex_, directly or through the call they
// forward to; ShowMessage and CheckOutput run with it already held and must not lock again. The
// first write failure is latched in outputFailed_, after which lines are dropped.
constexpr std::string_view kMessagePrefix = "quarrix-find: ";

std::string WriteErrorMessage(int errorNumber) { return "write error: " + ErrorText(errorNumber); }

}  // namespace

TerminalPort::TerminalPort(OutputBuffer& output, OutputForm& form, ProgressLine* progress,
                           int errorFd, const PrinterSettings& settings)
    : output_(output), form_(form), progress_(progress), errorFd_(errorFd), settings_(settings) {
  // A terminal shows each line as it comes, and a progress line shares the
  // screen with the lines: both keep the lines on the worker's thread.
  if (settings_.PrinterThread && !settings_.Terminal && progress_ == nullptr) {
    printer_ = std::make_unique<LinePrinter>(output_, form_, [this] {
      // Where the batch was printed, before anything else is written: the
      // message comes where the failed write was.
      if (TakeOutputFailure()) WriteMessage(WriteErrorMessage(output_.FailureCode()));
    });
  }
}

void TerminalPort::AppendLine(std::string_view text, const TextAttributes&, LineKind kind,
                              const LineOrigin& origin) {
  std::lock_guard lock(mutex_);
  if (takenOver_) return;
  if (IsResultLine(kind) && !foundAnything_.exchange(true) && firstResult_) firstResult_();
  if (kind == LineKind::FrameBegin) openFrame_ = origin;
  if (kind == LineKind::FrameEnd) openFrame_.reset();
  if (kind == LineKind::Summary) summaryBegun_ = true;
  Print(text, kind, origin);
}

void TerminalPort::Print(std::string_view text, LineKind kind, const LineOrigin& origin) {
  if (outputFailed_) return;
  if (printer_) return printer_->Add(text, kind, origin);
  std::string& pending = output_.Pending();
  const std::size_t before = pending.size();
  form_.Append(pending, text, kind, origin);
  if (pending.size() == before) return;
  if (settings_.Terminal) {
    // The line shares the screen with the progress line.
    if (progress_ != nullptr) progress_->Yield();
    output_.Flush();
  } else {
    output_.Commit();
  }
  CheckOutput();
}

void TerminalPort::ShowStatusText(std::string_view text) {
  std::lock_guard lock(mutex_);
  if (takenOver_) return;
  if (progress_ != nullptr) progress_->Show(text);
}

void TerminalPort::ShowError(std::string_view message) {
  std::lock_guard lock(mutex_);
  if (takenOver_) return;
  errorShown_ = true;
  ShowMessage(message);
}

void TerminalPort::ReportOpenFailure(std::string_view path, int errorNumber) {
  std::lock_guard lock(mutex_);
  if (takenOver_) return;
  openFailed_ = true;
  if (settings_.OpenFailureMessages) {
    ShowMessage(std::string(path) + ": " + ErrorText(errorNumber));
  }
}

void TerminalPort::ReportReadFailure(std::string_view path, int errorNumber) {
  // Named as a file that does not open is: --no-messages silences both.
  ReportOpenFailure(path, errorNumber);
}

void TerminalPort::ReportPassedOver(std::string_view path) {
  ShowError(std::string(path) + ": input file is also the output");
}

void TerminalPort::ReportPassedOverCounts(const PassedOverCounts& counts) {
  std::lock_guard lock(mutex_);
  if (!takenOver_) passedOver_ = counts;
}

std::optional<PassedOverCounts> TerminalPort::ReportedPassedOver() {
  std::lock_guard lock(mutex_);
  return passedOver_;
}

void TerminalPort::TakeOver(std::int64_t fileCount) {
  std::lock_guard lock(mutex_);
  takenOver_ = true;
  if (openFrame_) {
    // The text and origin of the worker's own end of a frame.
    Print("\t--- END", LineKind::FrameEnd, *openFrame_);
    openFrame_.reset();
  }
  // A worker that has begun its summary is no longer held by a read: the
  // rest of it may just not have come yet, and it must not come twice.
  if (summaryBegun_) return;
  Print(ThreadDir::kHaltedLine, LineKind::Summary, {});
  Print(ThreadDir::CountLine(fileCount), LineKind::Summary, {});
}

void TerminalPort::ShowNotice(std::string_view message) {
  std::lock_guard lock(mutex_);
  ShowMessage(message);
}

void TerminalPort::Tick() {
  std::unique_lock lock(mutex_, std::try_to_lock);
  if (lock.owns_lock() && progress_ != nullptr) progress_->Tick();
}

void TerminalPort::Finish() {
  std::lock_guard lock(mutex_);
  if (printer_) printer_->Drain();
  output_.Flush();
  if (progress_ != nullptr) progress_->Clear();
  CheckOutput();
}

void TerminalPort::ShowMessage(std::string_view message) {
  // Lines printed so far come first, as they came first in the run.
  if (printer_) printer_->Drain();
  output_.Flush();
  if (progress_ != nullptr) progress_->Yield();
  WriteMessage(message);
}

void TerminalPort::WriteMessage(std::string_view message) {
  std::string text(kMessagePrefix);
  if (settings_.ErrorTerminal) {
    AppendEscaped(text, message, settings_.Controls);
  } else {
    text += message;
  }
  text += '\n';
  WriteBestEffort(errorFd_, text);
}

bool TerminalPort::TakeOutputFailure() {
  if (outputFailed_ || output_.FailureCode() == 0) return false;
  outputFailed_ = true;
  errorShown_ = true;
  return true;
}

void TerminalPort::CheckOutput() {
  if (TakeOutputFailure()) ShowMessage(WriteErrorMessage(output_.FailureCode()));
}

}  // namespace quarrix
