// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/look_ahead/match_look_ahead.h"

#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <utility>

#include "engine/read_ahead/ahead_walk.h"
#include "engine/text/text_search.h"
#include "engine/unique_fd.h"

namespace quarrix {
namespace {

// A file for a scanner: its entry's number in walk order.
struct ScanJob {
  std::shared_ptr<const UniqueFd> folder;  // closes with the last job in it
  std::string name;
  std::uint64_t entry = 0;
};

struct Answered {
  std::string name;
  ScanAnswer answer;
};

}  // namespace

// What the worker, the walker and the scanners share. Every thread holds it,
// so that it outlives a worker that is gone.
class MatchLookAhead::Shared final : public AheadOfWorker {
 public:
  Shared(const WalkPlan& plan, std::string searchText, const MatchOptions& matching,
         std::shared_ptr<FileMatchScanner> scanner, const std::atomic<bool>& stop,
         const std::atomic<bool>& quit, Limits limits, std::shared_ptr<CacheSightings> sightings)
      : AheadOfWorker(stop, quit),
        plan(plan),
        searchText(std::move(searchText)),
        matching(matching),
        scanner(std::move(scanner)),
        limits(limits),
        sightings(std::move(sightings)) {}

  // Fixed at the start; read by every thread.
  const WalkPlan plan;
  const std::string searchText;
  const MatchOptions matching;
  const std::shared_ptr<FileMatchScanner> scanner;
  const Limits limits;
  const std::shared_ptr<CacheSightings> sightings;

  // --- The walker. ---

  // Waits until the answers held ahead of the worker leave room; false on a
  // stop.
  bool WaitForRoom() {
    for (;;) {
      std::uint64_t firstAnswered = 0;
      {
        std::lock_guard lock(mutex_);
        if (!GoOnLocked()) return false;
        ForgetPassedLocked(WorkerEntries());
        if (bytesAhead_ < limits.Bytes) return true;
        firstAnswered = answers_.begin()->first;
      }
      if (!WaitForWorkerEntries(firstAnswered)) return false;
    }
  }
  bool Offer(ScanJob job) {
    std::lock_guard lock(mutex_);
    if (!GoOnLocked()) return false;
    jobs_.push_back(std::move(job));
    scannerWakes_.notify_one();
    return true;
  }
  // Nothing more will be offered: the scanners end once no job is left.
  void WalkDone() {
    std::lock_guard lock(mutex_);
    walkDone_ = true;
    scannerWakes_.notify_all();
  }

  // Waits while the read-ahead finds the files on the disk; false on a stop.
  // Looked at again every so often: what it waits for is no event of its
  // own.
  bool WaitWhileTreeLooksCold() {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (!GoOnLocked()) return false;
      if (TreeLooksCached()) return true;
      walkerWakes_.wait_for(lock, kLookAgainAfter);
    }
  }
  bool TreeLooksCached() const { return !sightings || sightings->LookCached(); }
  void ScannedCached(std::uint64_t entry) {
    if (sightings) sightings->ScannedCached(entry);
  }

  // --- The scanners. ---

  // The job furthest ahead, waiting for one; none when the scanners are to
  // end. The worker searches the files just ahead of it itself meanwhile.
  std::optional<ScanJob> TakeJob() {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (!GoOnLocked()) return std::nullopt;
      // The worker is at these, or about to come to the first of them.
      const std::uint64_t reached = WorkerEntries() + 1;
      while (!jobs_.empty() && jobs_.front().entry <= reached) jobs_.pop_front();
      if (!jobs_.empty()) break;
      if (walkDone_) return std::nullopt;
      scannerWakes_.wait(lock);
    }
    ScanJob job = std::move(jobs_.back());
    jobs_.pop_back();
    return job;
  }
  void Answer(std::uint64_t entry, std::string name, const ScanAnswer& answer) {
    std::lock_guard lock(mutex_);
    if (StoppedLocked() || entry <= WorkerEntries()) return;
    const auto [at, added] = answers_.try_emplace(entry, Answered{std::move(name), answer});
    if (added) bytesAhead_ += static_cast<std::uint64_t>(answer.Size);
  }

  // --- The worker. ---

  std::optional<ScanAnswer> AnswerFor(std::uint64_t entry, const std::string& name) {
    std::lock_guard lock(mutex_);
    ForgetPassedLocked(entry - 1);
    const auto found = answers_.find(entry);
    if (found == answers_.end()) return std::nullopt;
    std::optional<ScanAnswer> answer;
    if (found->second.name == name) answer = found->second.answer;
    Forget(found);
    return answer;
  }

  using ReadAheadStop::End;
  using ReadAheadStop::GoOn;

 private:
  static constexpr auto kLookAgainAfter = std::chrono::milliseconds(20);

  void DropWorkLocked() override {
    jobs_.clear();
    answers_.clear();
    scannerWakes_.notify_all();
    walkerWakes_.notify_all();
  }
  void ForgetPassedLocked(std::uint64_t passed) {
    while (!answers_.empty() && answers_.begin()->first <= passed) Forget(answers_.begin());
  }
  void Forget(std::map<std::uint64_t, Answered>::iterator answered) {
    bytesAhead_ -= static_cast<std::uint64_t>(answered->second.answer.Size);
    answers_.erase(answered);
  }

  std::condition_variable scannerWakes_;  // guarded by mutex_: a job offered, the walk's end,
                                          // a stop
  bool walkDone_ = false;                 // guarded by mutex_
  std::deque<ScanJob> jobs_;              // guarded by mutex_; in walk order
  // Guarded by mutex_: answers the worker has not come to yet, by entry, and
  // the bytes of the files they are about.
  std::map<std::uint64_t, Answered> answers_;
  std::uint64_t bytesAhead_ = 0;
};

namespace {

// The look-ahead only uses CPU time nobody else wants: the worker, the
// window's thread it hands its lines to, and whatever else runs on the
// machine come first. A search that prints much keeps both of its own
// threads busy, and a scanner beside them would only slow them down.
void YieldToEveryoneElse() {
  sched_param none{};
  ::pthread_setschedparam(::pthread_self(), SCHED_IDLE, &none);
}

void RunScanner(MatchLookAhead::Shared& s) {
  YieldToEveryoneElse();
  std::optional<TextSearch> search;
  try {
    search.emplace(s.searchText, s.matching);
  } catch (...) {
    return;  // a pattern the worker could not use either
  }
  while (std::optional<ScanJob> job = s.TakeJob()) {
    const std::uint64_t entry = job->entry;
    // A file the worker has come to is read by the worker itself.
    const std::function<bool()> abandoned = [&] { return entry <= s.WorkerEntries() || !s.GoOn(); };
    if (!s.TreeLooksCached()) continue;
    const FileMatchScanner::Result scanned =
        s.scanner->Scan(s.plan, *search, job->folder->Get(), job->name.c_str(), abandoned);
    job->folder.reset();
    if (!scanned.Answer) continue;
    s.ScannedCached(entry);
    s.Answer(entry, std::move(job->name), *scanned.Answer);
  }
}

// Offers the files the worker will open to the scanners, a bounded way
// ahead of it.
class Walker {
 public:
  explicit Walker(MatchLookAhead::Shared& shared) : s_(shared), limits_(shared.limits) {}
  void Run() {
    WalkAhead(
        s_, s_.plan, limits_.Folders, [&] { return s_.WaitWhileTreeLooksCold(); },
        [&](int folder, std::uint64_t folderNumber, const TSearchRec& entry, std::uint64_t number) {
          return Offer(folder, folderNumber, entry, number);
        });
  }

 private:
  // False on a stop.
  bool Offer(int folder, std::uint64_t folderNumber, const TSearchRec& entry,
             std::uint64_t number) {
    folderForJobs_.Visit(folderNumber);
    if (!s_.plan.Opens(folder, entry) || number <= s_.WorkerEntries() + 1) return true;
    if (!s_.WaitUntilEntryWithin(number, limits_.Entries) || !s_.WaitForRoom()) return false;
    std::shared_ptr<const UniqueFd> copy = folderForJobs_.Copy(folder);
    if (!copy) return true;
    return s_.Offer({std::move(copy), entry.Name, number});
  }

  MatchLookAhead::Shared& s_;
  const MatchLookAhead::Limits limits_;
  FolderForJobs folderForJobs_;
};

}  // namespace

MatchLookAhead::MatchLookAhead(const WalkPlan& plan, std::string searchText,
                               const MatchOptions& matching,
                               std::shared_ptr<FileMatchScanner> scanner,
                               const std::atomic<bool>& stop, const std::atomic<bool>& quit,
                               Limits limits, std::shared_ptr<CacheSightings> sightings)
    : shared_(std::make_shared<Shared>(plan, std::move(searchText), matching, std::move(scanner),
                                       stop, quit, limits, std::move(sightings))) {
  Start<Shared>(shared_, shared_->limits.Scanners, RunScanner, [](Shared& s) {
    YieldToEveryoneElse();
    Walker(s).Run();
    s.WalkDone();
  });
}

std::optional<ScanAnswer> MatchLookAhead::AnswerForEntry(const std::string& name) {
  return shared_->AnswerFor(shared_->WorkerEntries(), name);
}

}  // namespace quarrix
