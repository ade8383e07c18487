// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// ThreadDir: the search worker of one search window: the criteria and flags
// the window writes, the thread and the handshake with the window, and the
// write path into the window's pane and status bar. Each run is a SearchRun
// (search_run.h), which walks the tree, lists each folder
// (directory_listing.h) and reports each file's text search
// (text_report.h), writing through this worker.
//
// Threads. The worker's thread runs the thread body and everything below
// ScanDirectory. The window's thread creates the worker, writes the criteria,
// sets the flags and serves the worker's hand-overs (hand_over.h); it reaches
// the worker only through the fields, the flags and the window-side
// operations at the end of the class. The worker reaches its window only
// through OwnerWindow, and only by way of its HandOver.
//
// Life. Constructed parked. Each wake after Busy was set runs one search;
// after it the worker parks again. A quit request ends the thread after the
// current run. The destructor ends and joins a thread that is parked or not
// yet started, so a window may drop its worker once its close handshake is
// done; it must never destroy a busy worker.
//
// Alone. When the process may start no thread (a limit on its processes),
// the worker has none: StartSearch then runs the whole search on the
// window's thread before it returns, with the hand-over carrying the effects
// out directly, and the helpers ahead of the worker, which need threads of
// their own, do not start either. The window's requests can only come from
// the effects it carries out meanwhile (a signal handler may set the flags).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/ahead/file_searcher.h"
#include "engine/date_time.h"
#include "engine/file_identity.h"
#include "engine/hand_over/hand_over.h"
#include "engine/hand_over/park_gate.h"
#include "engine/search_criteria.h"
#include "engine/text_attributes.h"
#include "engine/usable_cpus.h"
#include "engine/walk/folder_source.h"
#include "engine/walk/passed_over.h"
#include "engine/walk/search_rec.h"
#include "engine/window_port.h"

namespace quarrix {

class ThreadDir {
 public:
  ThreadDir();
  ThreadDir(const ThreadDir&) = delete;
  ThreadDir& operator=(const ThreadDir&) = delete;
  ~ThreadDir();

  // --- Fields the window uses. "window" = the window's thread, "worker" =
  // the worker's. ---

  // Written once by the frame before the first wake; used by the worker,
  // always through Hand().
  WindowPort* OwnerWindow = nullptr;
  // Set by a window closing while Busy (after StopRequested); never cleared.
  std::atomic<bool> QuitRequested{false};
  // Set by Esc, by a closing window and after a shown failure; cleared by
  // BeginSearch.
  std::atomic<bool> StopRequested{false};
  // Set by a second Esc of the same run: the text search ends the file it
  // reads at once, as for a closing window, but the worker stays for the
  // next run. Cleared by BeginSearch.
  std::atomic<bool> StopNowRequested{false};
  // Set by the window just before a wake and by BeginSearch; cleared by
  // EndSearch and at the end of the thread body. The window reads it.
  std::atomic<bool> Busy{false};
  // Criteria: written by the window while Busy is clear, read by the worker
  // during a run; the wake publishes them.
  bool SearchSubDirs = false;
  bool UseDateTime = false;
  TDateTime RangeStart = 0;
  TDateTime RangeEnd = 0;
  std::string FileSpec;
  std::string SearchText;
  MatchOptions Matching;
  std::optional<std::int64_t> MinSize;
  std::optional<std::int64_t> MaxSize;
  bool HiddenFolders = false;
  std::vector<std::string> SkipFolders;
  std::vector<std::string> IncludeNames;
  std::vector<std::string> ExcludeNames;
  bool OneFileSystem = false;
  int InputDescriptor = -1;
  // A front end that writes its results into a file names that file here
  // before the first wake: the text search passes it over, since a file read
  // while it grows by what is found in it is never read to its end, and
  // tells the port (WindowPort::ReportPassedOver). The window writes no file.
  std::optional<FileIdentity> ExcludedFile;
  // Where folders are opened and read; tests put in one that fails. Set
  // before the first wake.
  FolderSource* Folders = &SystemFolders();
  // How many threads do the walk's work ahead of the worker, which reports
  // what they found (look_ahead.h): one fewer than the CPUs the process may
  // run on, so none on one CPU; 0 turns the look-ahead off. Set before a
  // wake.
  std::size_t LookAheadHelpers = UsableCpus() - 1;
  // How a helper searches a file ahead (file_searcher.h); tests put in one
  // that holds or records, or none, which turns the look-ahead off. The
  // look-ahead follows the system's folders only, so a test's FolderSource
  // turns it off too. Set before the first wake.
  std::shared_ptr<FileSearcher> AheadSearcher = SystemFileSearcher();

  // --- Window side (call on the window's thread). ---

  // Start: does nothing and returns false while Busy; otherwise writes the
  // criteria, sets Busy and wakes the worker (or, alone, runs the search to
  // its end). The window empties its pane between its own Busy test and this
  // call.
  bool StartSearch(const SearchCriteria& criteria);
  // Whether the worker has no thread of its own (see "Alone" above).
  bool RunsAlone() const { return alone_; }
  // Esc: asks the run under way, if any, to stop; the file being searched
  // is still read to its end.
  void RequestStop();
  // A second Esc: asks the run under way to stop inside its current file.
  void RequestStopNow();
  // Whether the run under way has been asked to stop inside its file.
  bool StopsNow() const { return QuitRequested || StopNowRequested; }
  // The close handshake. Busy: stop and quit requests, wake, then wait for
  // the thread's end while serving this worker's hand-overs. In every case
  // the terminated flag is set and the worker is ended without running again;
  // closing an idle worker does not wait for anything.
  void CloseFromWindow();
  // The same handshake with a limit on its wait, for a window that must not
  // freeze when a hung file system holds its worker in a call that no request
  // cuts short. False when the worker has not come back within patience: the
  // requests stay made, and the window keeps serving the hand-overs from its
  // event loop until IsIdle(), then calls this again, which finishes at once.
  bool CloseFromWindow(std::chrono::milliseconds patience);
  bool Terminated() const { return terminated_.load(); }
  // What the run under way has counted so far, for a window that gives up
  // waiting for its worker (a read that hangs) and writes the summary itself.
  std::int64_t FilesSoFar() const { return FileCount.load(std::memory_order_relaxed); }
  PassedOverCounts PassedOverSoFar() const { return passedOver_.Snapshot(); }
  // The summary lines' texts: after a stop, and the count line.
  static constexpr std::string_view kHaltedLine = "Process halted by user";
  static std::string CountLine(std::int64_t count);

  // The channel to the window's thread; the window sets its notifier and
  // serves it.
  HandOver& Hand() { return handOver_; }
  // Whether the worker waits in its park (between runs), or has ended.
  bool IsIdle();

  // Serves hand-overs on the calling thread until the run started last has
  // ended and the worker is parked or finished. For tests and front ends
  // whose "window thread" is the caller.
  void ServeUntilIdle();

 private:
  // A run's parts use the worker's fields and its write path.
  friend class DirectoryListing;
  friend class ReportFileTextSink;
  friend class SearchRun;
  friend class TextReport;

  // --- Worker only. ---

  // Held around each write into the pane or the status bar (WriteLine,
  // ShowStatus), so that a write is one unit. Only the worker's thread
  // writes, and the hand-over already carries one call at a time, so it is
  // never contended; it is where a second writer would have to queue.
  std::recursive_mutex OutputLock;
  // Header text written last in this run.
  std::string LastDirHeader;
  // Header text of the folder being listed.
  std::string DirHeader;
  // The listing's entry.
  TSearchRec SearchRec;
  // Entries listed (listing) or examined (text search) in this run, and what
  // the run passed over; the window may read both meanwhile.
  std::atomic<std::int64_t> FileCount{0};
  PassedOverTally passedOver_;
  // The next line for WriteLine / the next status text.
  std::string OutLine;
  std::string StatusText;
  // The pane's current attributes, kept on the worker's side so that reading
  // the size costs no hand-over; each appended line carries a copy.
  TextAttributes* PaneAttributes = nullptr;

  // The thread operations the handshake is made of.
  void Resume();     // wake: starts, or continues a parked worker
  void Terminate();  // sets the terminated flag only
  // Waits for the thread's end, serving hand-overs, until the deadline if
  // one is given; whether the thread has ended.
  using Deadline = std::optional<std::chrono::steady_clock::time_point>;
  bool WaitFor(Deadline deadline);
  bool Close(Deadline deadline);

  void ThreadMain();
  void Execute();       // the thread body: the run loop
  void RunOneSearch();  // one turn of it

  // The write path: put the text into OutLine (and set the attributes) first.
  void WriteLine(LineKind kind, const LineOrigin& origin = {});
  void ShowStatus();
  // Shows a caught failure and turns it into a stop request.
  void ShowFailure(const char* message);

  TextAttributes currentAttributes_;  // what PaneAttributes points at
  // The failure shown last in this run: when the pane is full, every entry
  // left in the folder fails the same way, and one message box is enough.
  std::string lastFailureShown_;
  std::atomic<bool> terminated_{false};
  std::atomic<bool> finished_{false};
  bool alone_ = false;  // no thread could be started
  ParkGate parkGate_;
  HandOver handOver_;
  // The helpers of the runs, which the worker never waits for during a run;
  // under the leak checker it waits a moment for them when it is dropped
  // (AwaitHelpersEnd).
  std::vector<std::weak_ptr<const void>> helpersOfRuns_;
  void KeepTrackOfHelpers(std::weak_ptr<const void> helpers);
  void AwaitHelpersEnd();
  std::thread thread_;  // last: starts in the constructor, after everything else
};

}  // namespace quarrix
