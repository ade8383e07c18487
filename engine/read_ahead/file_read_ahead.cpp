// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/read_ahead/file_read_ahead.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "engine/read_ahead/ahead_walk.h"
#include "engine/unique_fd.h"

// Who does what. The walker reads the folders, one after the other, and
// queues the files to read in; a few warmers take them from the queue, so
// that the status calls and opens that wait for the disk (one inode each)
// wait side by side. The file data itself is read by the kernel, while
// everybody goes on.

namespace quarrix {
namespace {

// How many files found cached in a row make the walker hand on only one in
// kSampleEvery; one found uncached brings it back to every file.
constexpr int kCachedRun = 64;
constexpr std::uint64_t kSampleEvery = 16;
// Past this many in a row, the files are taken to be cached all the way,
// and the walker ends: reading the folders a second time would be all it
// still did. A search over a cold tree never comes near it.
constexpr int kCachedForGood = 256;
constexpr std::size_t kQueuedPerWarmer = 2;

// A file for a warmer to read in: the entry's number in walk order, and the
// bytes held for it.
struct WarmJob {
  std::shared_ptr<const UniqueFd> folder;  // closes with the last job in it
  std::string name;
  std::uint64_t entry = 0;
  std::uint64_t limit = 0;
};

}  // namespace

// What the worker, the walker and the warmers share. Every thread holds it,
// so that it outlives a worker that is gone.
class FileReadAhead::Shared final : public AheadOfWorker {
 public:
  Shared(const WalkPlan& plan, std::shared_ptr<FileWarmer> warmer, const std::atomic<bool>& stop,
         const std::atomic<bool>& quit, ReadAheadLimits limits,
         std::shared_ptr<CacheSightings> sightings)
      : AheadOfWorker(stop, quit),
        plan(plan),
        warmer(std::move(warmer)),
        limits(limits),
        sightings(std::move(sightings)) {}

  // Fixed at the start; read by every thread.
  const WalkPlan plan;
  const std::shared_ptr<FileWarmer> warmer;
  const ReadAheadLimits limits;
  const std::shared_ptr<CacheSightings> sightings;

  // --- The queue: the walker adds, the warmers take. ---

  // Waits for room in the queue; false on a stop. When the bytes held reach
  // the bound, the room comes only with the worker: waitForEntry is then the
  // entry it must reach first.
  bool WaitForRoom(std::uint64_t& waitForEntry) {
    waitForEntry = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
      if (!GoOnLocked()) return false;
      ForgetPassed();
      if (bytesAhead_ >= limits.Bytes) {
        waitForEntry = asked_.begin()->first;
        return true;
      }
      if (jobs_.size() < kQueuedPerWarmer * limits.Warmers) return true;
      walkerWakes_.wait(lock);
    }
  }
  // Queues the file at `entry` of `folder`, with as many bytes held for it as
  // the bounds leave; false on a stop.
  bool Queue(std::shared_ptr<const UniqueFd> folder, std::string name, std::uint64_t entry) {
    std::lock_guard lock(mutex_);
    if (!GoOnLocked()) return false;
    // Held for the job until it is done, and then what was asked for.
    const std::uint64_t limit = std::min(limits.BytesPerFile, limits.Bytes - bytesAhead_);
    asked_[entry] = limit;
    bytesAhead_ += limit;
    jobs_.push_back({std::move(folder), std::move(name), entry, limit});
    warmerWakes_.notify_one();
    return true;
  }
  // Nothing more will be queued: the warmers end once the queue is empty.
  void WalkDone() {
    std::lock_guard lock(mutex_);
    walkDone_ = true;
    warmerWakes_.notify_all();
  }
  // The next job, waiting for one; none when the warmers are to end.
  std::optional<WarmJob> TakeJob() {
    std::unique_lock lock(mutex_);
    warmerWakes_.wait(lock, [&] { return StoppedLocked() || walkDone_ || !jobs_.empty(); });
    // The worker's request is looked at here too: the walker, waiting for
    // room in the queue, may not be the first to see it.
    if (!GoOnLocked() || jobs_.empty()) return std::nullopt;
    WarmJob job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    walkerWakes_.notify_one();  // room in the queue
    return job;
  }
  // A job is done: of the bytes held for it, only those asked for stay
  // held until the worker reaches the file.
  void JobDone(std::uint64_t entry, const WarmOutcome& outcome) {
    if (outcome.Opened) {
      if (outcome.Cached) {
        sightings->Cached();
      } else {
        sightings->NotCached();
      }
    }
    std::lock_guard lock(mutex_);
    const auto held = asked_.find(entry);
    if (held == asked_.end()) return;
    bytesAhead_ -= held->second - outcome.Asked;
    held->second = outcome.Asked;
    if (outcome.Asked == 0) asked_.erase(held);
  }
  // Files the warmers found in the cache, in a row.
  int CachedInARow() const { return sightings->InARow(); }

  using ReadAheadStop::End;
  using ReadAheadStop::GoOn;

 private:
  void DropWorkLocked() override {
    jobs_.clear();
    warmerWakes_.notify_all();
    walkerWakes_.notify_all();
  }
  // Lets go of the bytes held for files the worker has reached.
  void ForgetPassed() {
    const std::uint64_t worker = WorkerEntries();
    while (!asked_.empty() && asked_.begin()->first <= worker) {
      bytesAhead_ -= asked_.begin()->second;
      asked_.erase(asked_.begin());
    }
  }

  std::condition_variable warmerWakes_;  // guarded by mutex_: a job queued, the walk's end, a stop
  bool walkDone_ = false;                // guarded by mutex_
  std::deque<WarmJob> jobs_;             // guarded by mutex_
  // Guarded by mutex_: bytes asked for (or held for a job not yet done), by
  // entry, that the worker has not reached yet, and their sum.
  std::map<std::uint64_t, std::uint64_t> asked_;
  std::uint64_t bytesAhead_ = 0;
};

namespace {

void RunWarmer(FileReadAhead::Shared& s) {
  while (std::optional<WarmJob> job = s.TakeJob()) {
    WarmOutcome outcome;
    // A file the worker has reached meanwhile is read by the worker itself.
    if (job->entry > s.WorkerEntries()) {
      outcome = s.warmer->Warm(job->folder->Get(), job->name.c_str(), job->limit);
    }
    job->folder.reset();
    s.JobDone(job->entry, outcome);
  }
}

// Queues the files the worker will open for the warmers, a bounded way ahead
// of it.
class Walker {
 public:
  explicit Walker(FileReadAhead::Shared& shared) : s_(shared), limits_(shared.limits) {}
  void Run() {
    WalkAhead(
        s_, s_.plan, limits_.Folders, [&] { return s_.CachedInARow() < kCachedForGood; },
        [&](const AheadFolder& folder, const TSearchRec& entry, std::uint64_t number) {
          return Queue(folder.Fd, folder.Number, entry, number);
        });
  }

 private:
  bool Queue(int folder, std::uint64_t folderNumber, const TSearchRec& entry, std::uint64_t number);

  FileReadAhead::Shared& s_;
  const ReadAheadLimits limits_;
  FolderForJobs folderForJobs_;
};

// Queues the entry for a warmer when it is worth it; false on a stop.
bool Walker::Queue(int folder, std::uint64_t folderNumber, const TSearchRec& entry,
                   std::uint64_t number) {
  folderForJobs_.Visit(folderNumber);
  if (!s_.plan.Opens(folder, entry)) return true;
  // The worker is there already, or past it.
  if (number <= s_.WorkerEntries()) return true;
  if (s_.CachedInARow() >= kCachedRun && number % kSampleEvery != 0) return true;

  if (!s_.WaitUntilEntryWithin(number, limits_.Entries)) return false;
  std::uint64_t waitForEntry = 0;
  if (!s_.WaitForRoom(waitForEntry)) return false;
  if (waitForEntry != 0) {
    if (!s_.WaitForWorkerEntries(waitForEntry)) return false;
    return Queue(folder, folderNumber, entry, number);
  }
  std::shared_ptr<const UniqueFd> copy = folderForJobs_.Copy(folder);
  if (!copy) return true;
  s_.sightings->WarmersReached(number);
  return s_.Queue(std::move(copy), entry.Name, number);
}

}  // namespace

FileReadAhead::FileReadAhead(const WalkPlan& plan, std::shared_ptr<FileWarmer> warmer,
                             const std::atomic<bool>& stop, const std::atomic<bool>& quit,
                             ReadAheadLimits limits, std::shared_ptr<CacheSightings> sightings) {
  const auto shared =
      std::make_shared<Shared>(plan, std::move(warmer), stop, quit, limits, std::move(sightings));
  Start<Shared>(shared, shared->limits.Warmers, RunWarmer, [](Shared& s) {
    Walker(s).Run();
    s.WalkDone();
  });
}

}  // namespace quarrix
