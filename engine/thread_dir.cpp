// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/thread_dir.h"

#include <string>
#include <system_error>

#include "engine/search_run.h"

namespace quarrix {

ThreadDir::ThreadDir() : PaneAttributes(nullptr) {
  try {
    thread_ = std::thread([this] { ThreadMain(); });
  } catch (const std::system_error&) {
    // No thread to be had (a process limit): each search runs on the
    // window's thread instead, as StartSearch says.
    alone_ = true;
  }
}

ThreadDir::~ThreadDir() {
  // A window drops its worker only after its close handshake; should one
  // not have run, run it here rather than leave a thread waiting on a
  // hand-over that nobody serves.
  if (!finished_) CloseFromWindow();
  if (thread_.joinable()) thread_.join();
  AwaitHelpersEnd();
}

void ThreadDir::AwaitHelpersEnd() {
  // Every run's helpers were told to end when it did, and end within a
  // read, unless the machine is busy or a disk holds them. Nothing they use
  // is ever destroyed, so the process may end under them. Only the leak
  // checker minds: what a helper still running holds as it checks, it may
  // report as leaked. Under it the worker waits a moment for them; a helper
  // held for longer (a read of a disk that does not answer) is left behind.
#if defined(__SANITIZE_ADDRESS__)
  constexpr bool kLeaksChecked = true;
#else
  constexpr bool kLeaksChecked = false;
#endif
  if (!kLeaksChecked) return;
  constexpr auto kLimit = std::chrono::seconds(1);
  const auto limit = std::chrono::steady_clock::now() + kLimit;
  for (const std::weak_ptr<const void>& helpers : helpersOfRuns_) {
    while (!helpers.expired() && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
}

void ThreadDir::KeepTrackOfHelpers(std::weak_ptr<const void> helpers) {
  std::erase_if(helpersOfRuns_, [](const std::weak_ptr<const void>& h) { return h.expired(); });
  helpersOfRuns_.push_back(std::move(helpers));
}

// --- The window's side -------------------------------------------------

bool ThreadDir::StartSearch(const SearchCriteria& criteria) {
  if (Busy) return false;
  FileSpec = criteria.FileSpec;
  SearchText = criteria.SearchText;
  SearchSubDirs = criteria.SearchSubDirs;
  UseDateTime = criteria.UseDateTime;
  RangeStart = criteria.RangeStart;
  RangeEnd = criteria.RangeEnd;
  Matching = criteria.Matching;
  MinSize = criteria.MinSize;
  MaxSize = criteria.MaxSize;
  HiddenFolders = criteria.HiddenFolders;
  SkipFolders = criteria.SkipFolders;
  IncludeNames = criteria.IncludeNames;
  ExcludeNames = criteria.ExcludeNames;
  OneFileSystem = criteria.OneFileSystem;
  InputDescriptor = criteria.InputDescriptor;
  Busy = true;
  if (alone_) {
    // The window's thread is the only one, so the effects are its own to
    // carry out at once; a hand-over to itself would wait forever.
    handOver_.SetInline(true);
    RunOneSearch();
    return true;
  }
  Resume();
  return true;
}

void ThreadDir::RequestStop() { StopRequested = true; }

void ThreadDir::RequestStopNow() {
  StopRequested = true;
  StopNowRequested = true;
}

void ThreadDir::CloseFromWindow() { Close(std::nullopt); }

bool ThreadDir::CloseFromWindow(std::chrono::milliseconds patience) {
  return Close(std::chrono::steady_clock::now() + patience);
}

bool ThreadDir::Close(Deadline deadline) {
  if (Busy) {
    StopRequested = true;
    QuitRequested = true;
    Resume();
    if (!WaitFor(deadline)) return false;
  }
  Terminate();
  // A worker whose window has gone never runs again, so end its thread now
  // instead of leaving it parked until the process ends. A parked worker
  // returns at once; one that is just finishing a run's last hand-over is
  // served here, so it never waits on a window that no longer exists.
  Resume();
  return WaitFor(deadline);
}

void ThreadDir::Resume() { parkGate_.Wake(); }

void ThreadDir::Terminate() { terminated_ = true; }

bool ThreadDir::WaitFor(Deadline deadline) {
  if (!thread_.joinable()) return true;
  if (deadline) {
    // The thread body sets finished_ after its last hand-over and then pokes
    // the channel, which tests this again.
    handOver_.ServeUntil(
        [&] { return finished_ || std::chrono::steady_clock::now() >= *deadline; });
    if (!finished_) return false;
  } else {
    handOver_.WaitForEnd();
  }
  thread_.join();
  return true;
}

bool ThreadDir::IsIdle() { return finished_ || (!Busy && (alone_ || parkGate_.IsParked())); }

void ThreadDir::ServeUntilIdle() {
  handOver_.ServeUntil([this] { return IsIdle(); });
}

// --- The worker's thread -----------------------------------------------

void ThreadDir::ThreadMain() {
  // Constructed parked: the thread body begins at the first wake, unless the
  // window closed without ever starting a search.
  parkGate_.Park([this] { handOver_.Poke(); });
  if (!terminated_) Execute();
  finished_ = true;
  handOver_.MarkWorkerEnded();
}

void ThreadDir::Execute() {
  for (;;) {
    RunOneSearch();
    if (!QuitRequested) parkGate_.Park([this] { handOver_.Poke(); });
    if (terminated_ || QuitRequested) break;
  }
  Busy = false;
  terminated_ = true;
}

void ThreadDir::RunOneSearch() { SearchRun(*this).Run(); }

std::string ThreadDir::CountLine(std::int64_t count) {
  return "Found " + std::to_string(count) + " file(s)";
}

void ThreadDir::WriteLine(LineKind kind, const LineOrigin& origin) {
  std::lock_guard lock(OutputLock);
  const TextAttributes attributes = *PaneAttributes;
  // One hand-over per line: the append and the scroll that keeps it in view.
  handOver_.Run([&] {
    OwnerWindow->AppendLine(OutLine, attributes, kind, origin);
    OwnerWindow->ScrollCaretIntoView();
  });
}

void ThreadDir::ShowStatus() {
  std::lock_guard lock(OutputLock);
  handOver_.Run([this] { OwnerWindow->ShowStatusText(StatusText); });
}

void ThreadDir::ShowFailure(const char* message) {
  if (lastFailureShown_ != message) {
    lastFailureShown_ = message;
    handOver_.Run([&] { OwnerWindow->ShowError(message); });
  }
  StopRequested = true;
}

}  // namespace quarrix
