// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TerminalPort: the search window's pane, status bar and error box, as a
// terminal program has them. Pane lines go to standard output in the form
// the command line chose; the status text goes to a progress line on
// standard error; an error the window would show in its box goes to
// standard error as "quarrix-find: MESSAGE", and so does each folder or file
// the search could not open or passed over, as grep reports them.
//
// Threads: the port calls come one at a time, from whichever thread carries
// out the worker's hand-overs (quarrix-find has them carried out on the
// worker's own thread). Tick() and the queries may come from another thread
// meanwhile; neither ever waits for a port call, which may be blocked on a
// full pipe. When standard output is no terminal and no progress line is
// shown, the lines are formatted and written on a printer thread of their
// own (line_printer.h; PrinterThread); whatever else the port writes waits
// for the lines added before it, so that the output keeps the order of the
// calls.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "cli/line_printer.h"
#include "cli/line_style.h"
#include "cli/output_buffer.h"
#include "cli/output_form.h"
#include "cli/progress_line.h"
#include "engine/window_port.h"

namespace quarrix {

struct PrinterSettings {
  // Standard output is a terminal: each line shown as soon as it is written.
  bool Terminal = false;
  // Standard error is a terminal: controls in messages made visible.
  bool ErrorTerminal = false;
  ControlSet Controls = ControlSet::Utf8;
  // Whether folders and files that could not be opened are named on
  // standard error (they count for the exit status either way).
  bool OpenFailureMessages = true;
  // Whether the lines may be printed on a thread of their own, where they
  // go into a file or a pipe and no progress line shares the screen.
  bool PrinterThread = true;
};

class TerminalPort final : public WindowPort {
 public:
  // progress: the progress line, or nullptr when there is none to show.
  // errorFd: where messages go (standard error).
  TerminalPort(OutputBuffer& output, OutputForm& form, ProgressLine* progress, int errorFd,
               const PrinterSettings& settings);

  void AppendLine(std::string_view text, const TextAttributes& attributes, LineKind kind,
                  const LineOrigin& origin) override;
  void ShowStatusText(std::string_view text) override;
  void ShowError(std::string_view message) override;

  // A folder or file that the search could not open: "PATH: reason".
  void ReportOpenFailure(std::string_view path, int errorNumber) override;
  // The output file, met in the tree searched: an error, as grep has it.
  void ReportPassedOver(std::string_view path) override;
  // A file whose reading failed: "PATH: reason", as grep says it; the run
  // goes on and ends with the status of an error.
  void ReportReadFailure(std::string_view path, int errorNumber) override;
  // Kept for --stats (ReportedPassedOver).
  void ReportPassedOverCounts(const PassedOverCounts& counts) override;
  // A message that is no error: it changes no exit status.
  void ShowNotice(std::string_view message);
  // Called, from the port call's thread, when the first result line arrives.
  // Set before the search starts.
  void OnFirstResult(std::function<void()> hook) { firstResult_ = std::move(hook); }

  // Gives a waiting status text its turn on the progress line, unless a
  // port call is under way.
  void Tick();
  // Writes out what is buffered and takes the progress line away; reports a
  // failed write of standard output. Once the worker has gone quiet.
  void Finish();
  // For a caller that gives up waiting for a stopped worker (held by a read
  // that hangs): from now on the worker's calls are dropped, a frame left
  // open is ended as the worker ends one, and the summary lines of a stopped
  // run follow, with fileCount, unless the worker's own have begun. Finish()
  // after it, as always.
  void TakeOver(std::int64_t fileCount);

  // A result line (not a summary line) arrived: a listing listed an entry,
  // or a text search found the text. Whether or not the form printed it.
  bool FoundAnything() const { return foundAnything_; }
  bool ErrorShown() const { return errorShown_; }
  // Something could not be opened, or read to its end.
  bool OpenFailed() const { return openFailed_; }
  // Standard output failed; the run is worth nothing more.
  bool OutputFailed() const { return outputFailed_; }
  // What the worker said it passed over, once its run has ended.
  std::optional<PassedOverCounts> ReportedPassedOver();

 private:
  void ShowMessage(std::string_view message);
  void WriteMessage(std::string_view message);
  // Marks a failed write of standard output once; whether this call did.
  bool TakeOutputFailure();
  void CheckOutput();
  void Print(std::string_view text, LineKind kind, const LineOrigin& origin);

  std::mutex mutex_;  // one port call (or tick) at a time
  OutputBuffer& output_;
  OutputForm& form_;
  ProgressLine* progress_;
  int errorFd_;
  PrinterSettings settings_;
  std::function<void()> firstResult_;
  std::atomic<bool> foundAnything_{false};
  std::atomic<bool> errorShown_{false};
  std::atomic<bool> openFailed_{false};
  std::atomic<bool> outputFailed_{false};
  // The frame begun last, while its end has not come yet.
  std::optional<LineOrigin> openFrame_;
  std::optional<PassedOverCounts> passedOver_;
  bool summaryBegun_ = false;
  bool takenOver_ = false;
  // Last: it calls back into the port until it has ended.
  std::unique_ptr<LinePrinter> printer_;
};

}  // namespace quarrix
