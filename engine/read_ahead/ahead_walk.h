// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every helper that follows the worker's walk ahead of it has in common
// (the file read-ahead, file_read_ahead.h, and the match look-ahead,
// look_ahead/match_look_ahead.h):
// - AheadOfWorker: the worker's progress, moved by the worker and waited for
//   by the helper, on top of the stop they share (read_ahead_stop.h);
// - WalkAhead: the helper's own walk of the plan, in the worker's order,
//   each visited entry numbered as the worker counts them, so that the
//   helper can tell how far ahead of the worker it is;
// - HelpersAhead: the worker's side of such a machine, and how its threads
//   are started;
// - CacheSightings: what the helpers have seen of the page cache.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>

#include "engine/file_identity.h"
#include "engine/read_ahead/read_ahead_stop.h"
#include "engine/unique_fd.h"
#include "engine/walk/search_rec.h"
#include "engine/walk/walk_plan.h"

namespace quarrix {

class AheadOfWorker : public ReadAheadStop {
 public:
  // --- Called by the worker, in walk order. ---
  // It comes to its next folder (the start included).
  void WorkerVisitedFolder() {
    if (workerFolders_.fetch_add(1) + 1 >= wakeAtFolder_.load()) WakeWalker();
  }
  // It comes to its next visited entry.
  void WorkerExaminedEntry() {
    if (workerEntries_.fetch_add(1) + 1 >= wakeAtEntry_.load()) WakeWalker();
  }

  // --- Called by the helpers. ---
  std::uint64_t WorkerEntries() const { return workerEntries_.load(); }
  std::uint64_t WorkerFolders() const { return workerFolders_.load(); }
  // Wait until the worker has come so far; false on a stop.
  bool WaitForWorkerFolders(std::uint64_t target) {
    return WaitForWorker(workerFolders_, wakeAtFolder_, target);
  }
  bool WaitForWorkerEntries(std::uint64_t target) {
    return WaitForWorker(workerEntries_, wakeAtEntry_, target);
  }
  // Waits, when entry `number` is more than `bound` entries ahead of the
  // worker, until the worker is half that bound from it; false on a stop.
  bool WaitUntilEntryWithin(std::uint64_t number, std::uint64_t bound) {
    return number <= WorkerEntries() + bound || WaitForWorkerEntries(number - bound / 2);
  }

 protected:
  AheadOfWorker(const std::atomic<bool>& stop, const std::atomic<bool>& quit)
      : ReadAheadStop(stop, quit) {}
  ~AheadOfWorker() = default;

  void WakeWalker() {
    { std::lock_guard lock(mutex_); }
    walkerWakes_.notify_one();
  }

  // Guarded by mutex_: the worker moved on, a stop, or whatever else the
  // helper's walker waits for.
  std::condition_variable walkerWakes_;

 private:
  static constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();

  bool WaitForWorker(std::atomic<std::uint64_t>& counter, std::atomic<std::uint64_t>& wakeAt,
                     std::uint64_t target) {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (!GoOnLocked()) return false;
      // Set before the counter is read again, and the worker reads it after
      // moving the counter: one of the two sees the other.
      wakeAt.store(target);
      if (counter.load() >= target) break;
      walkerWakes_.wait(lock);
    }
    wakeAt.store(kNever);
    return true;
  }

  // Where the worker is (written by the worker only), and the point at which
  // the walker, waiting for it, wants to be woken (kNever when it does not
  // wait).
  std::atomic<std::uint64_t> workerEntries_{0};
  std::atomic<std::uint64_t> workerFolders_{0};
  std::atomic<std::uint64_t> wakeAtEntry_{kNever};
  std::atomic<std::uint64_t> wakeAtFolder_{kNever};
};

// How many files the helpers of a run found in the page cache in a row, so
// that the read-ahead, whose work a cached tree makes useless, ends. The
// warmers add what they find, and start the count again at a file on the
// disk. The look-ahead's helpers, which read only cached files, add what
// they find beyond the files the warmers were asked to read in (which are
// cached because of them); a file they would wait for may be one only
// partly cached, and says nothing of the tree.
class CacheSightings {
 public:
  void Cached() { inARow_.fetch_add(1, std::memory_order_relaxed); }
  void NotCached() { inARow_.store(0, std::memory_order_relaxed); }
  int InARow() const { return inARow_.load(std::memory_order_relaxed); }
  // Whether the files of late were all found cached: the look-ahead only
  // reads ahead then, since on a cold tree its opens and folder reads far
  // ahead would make the disk seek away from what the warmers ask for.
  bool LookCached() const { return InARow() >= kLookCached; }
  static constexpr int kLookCached = 64;

  // The read-ahead has asked for the entries up to this one (in the
  // worker's count).
  void WarmersReached(std::uint64_t entry) {
    warmersReached_.store(entry, std::memory_order_relaxed);
  }
  // A helper read the entry without waiting.
  void ScannedCached(std::uint64_t entry) {
    if (entry > warmersReached_.load(std::memory_order_relaxed)) Cached();
  }

 private:
  std::atomic<int> inARow_{0};
  std::atomic<std::uint64_t> warmersReached_{0};
};

// The folder a helper's walk is reading, opened again for the jobs it hands
// on from it: the copy is shared by those jobs and closes with the last of
// them, whatever the walk has moved on to. Opened on the folder's first job.
class FolderForJobs {
 public:
  // The walk has come to its folderNumber-th folder: a copy of an earlier
  // one is let go.
  void Visit(std::uint64_t folderNumber) {
    if (folderNumber == folderNumber_) return;
    folderNumber_ = folderNumber;
    copy_.reset();
  }
  // The copy of the open folder `folder` (the one visited last); null when
  // no descriptor is left.
  std::shared_ptr<const UniqueFd> Copy(int folder);

 private:
  std::uint64_t folderNumber_ = 0;
  std::shared_ptr<const UniqueFd> copy_;
};

// The folder a helper's walk is in: open as `Fd`, the walk's Number-th (from
// 1), with its folder part as the walk names it (Walk::Directory) and the
// identity it was entered with.
struct AheadFolder {
  int Fd;
  std::uint64_t Number;
  const std::string& Directory;
  const FileIdentity& Identity;
};

// A visited entry, as the helper's walk comes to it: the worker's
// entryNumber-th entry (from 1). False ends the walk.
using AheadVisit = std::function<bool(const AheadFolder& folder, const TSearchRec& entry,
                                      std::uint64_t entryNumber)>;

// Follows the plan's walk from its start on the calling thread, never more
// than foldersAhead folders ahead of the worker, and calls visit for each
// visited entry. Ends at the walk's end, on a stop, before a file system
// that may hang (WalkPlan::ReadsAheadInto: the worker reads on by itself
// from there, as the helper's numbers would no longer match its own), or
// once visit says so or goesOn answers false. goesOn is asked at each
// folder, before the walk waits for the worker to come near it.
void WalkAhead(AheadOfWorker& progress, const WalkPlan& plan, std::uint64_t foldersAhead,
               const std::function<bool()>& goesOn, const AheadVisit& visit);

// The worker's side of a machine of helpers ahead of it, from which the
// machine's own class derives. Called on the worker's thread only; nothing
// here waits for a helper.
class HelpersAhead {
 public:
  HelpersAhead(const HelpersAhead&) = delete;
  HelpersAhead& operator=(const HelpersAhead&) = delete;

  // The worker comes to its next folder (the start included), and to its
  // next visited entry, in walk order.
  void FolderVisited() { progress_->WorkerVisitedFolder(); }
  void EntryExamined() { progress_->WorkerExaminedEntry(); }
  // Ends the helpers' work without waiting for them.
  void Stop() { progress_->End(); }
  // Expires once every helper thread has let go; for tests.
  std::weak_ptr<const void> Helpers() const { return progress_; }

 protected:
  HelpersAhead() = default;
  ~HelpersAhead() {
    if (progress_) Stop();
  }

  // Starts `count` threads running work(*shared) and one running
  // walk(*shared). Detached: each thread keeps the shared state alive, and
  // the worker never waits for one held in a system call. Should a thread
  // not start, those started end at once, and std::system_error is thrown.
  template <class Shared>
  void Start(const std::shared_ptr<Shared>& shared, std::size_t count, void (*work)(Shared&),
             void (*walk)(Shared&)) {
    progress_ = shared;
    try {
      for (std::size_t i = 0; i < count; ++i) {
        std::thread([shared, work] { work(*shared); }).detach();
      }
      std::thread([shared, walk] { walk(*shared); }).detach();
    } catch (...) {
      shared->End();
      throw;
    }
  }

 private:
  std::shared_ptr<AheadOfWorker> progress_;
};

}  // namespace quarrix
