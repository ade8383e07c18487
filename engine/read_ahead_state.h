// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the read-ahead's threads share with the worker's side
// (read_ahead.h): the worker's progress, the bounds, and the stop. Each
// thread holds it, so that it outlives a worker that is gone.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/file_identity.h"
#include "engine/folder_entries.h"
#include "engine/read_ahead.h"
#include "engine/unique_fd.h"

namespace quarrix {

struct ReadAhead::State {
  State(ReadAheadPlan plan, std::shared_ptr<FileWarmer> warmer, const std::atomic<bool>& stop,
        const std::atomic<bool>& quit, ReadAheadLimits limits)
      : plan(std::move(plan)),
        warmer(std::move(warmer)),
        limits(limits),
        stop(&stop),
        quit(&quit) {}

  const ReadAheadPlan plan;
  const std::shared_ptr<FileWarmer> warmer;
  const ReadAheadLimits limits;

  // Where the worker is; and the point at which the walker, waiting for it,
  // wants to be woken (never, when it does not wait for that).
  static constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();
  std::atomic<std::uint64_t> workerEntries{0};
  std::atomic<std::uint64_t> workerFolders{0};
  std::atomic<std::uint64_t> wakeAtEntry{kNever};
  std::atomic<std::uint64_t> wakeAtFolder{kNever};
  // Files found in the cache in a row, by the warmers.
  std::atomic<int> cachedInARow{0};

  struct Job {
    std::shared_ptr<const UniqueFd> folder;
    std::string name;
    std::uint64_t entry = 0;
    std::uint64_t limit = 0;
  };

  std::mutex mutex;
  std::condition_variable walkerWakes;  // the worker moved on, a job was taken, a stop;
                                        // a listing's readers wait on it too
  std::condition_variable warmerWakes;  // a job queued, a stop
  bool stopped = false;                 // guarded by mutex
  bool walkDone = false;                // guarded by mutex: nothing more is queued
  std::deque<Job> jobs;                 // guarded by mutex
  // Bytes asked for (or held for a job not yet done), by entry, that the
  // worker has not reached yet; guarded by mutex.
  std::map<std::uint64_t, std::uint64_t> asked;
  std::uint64_t bytesAhead = 0;
  // The worker's requests: read under mutex while !stopped only, since the
  // worker may be gone once it has stopped its helper.
  const std::atomic<bool>* stop;
  const std::atomic<bool>* quit;

  // --- A listing's folder readers (folder_readers.cpp) ---
  // A folder read, kept open while subfolders of it wait to be read.
  struct OpenFolder {
    UniqueFd fd;
    FileIdentity identity;
    std::atomic<std::size_t>* held = nullptr;  // counts the folders kept open
    ~OpenFolder() {
      if (held != nullptr) held->fetch_sub(1);
    }
  };
  struct FolderJob {
    std::shared_ptr<const OpenFolder> parent;  // none for the start, opened by its path
    std::string name;
  };
  ReadAheadPosition workerAt;                         // guarded by mutex
  std::map<ReadAheadPosition, FolderJob> folderJobs;  // guarded by mutex: found, not yet read
  std::set<ReadAheadPosition> foldersAhead;  // guarded by mutex: read, the worker not there yet
  // A folder read ahead, still open, for the worker to take: where it was
  // opened, and what it holds.
  struct ReadFolder {
    FileIdentity parent;
    std::string name;
    std::shared_ptr<const OpenFolder> folder;
    FolderEntries entries;
  };
  // Guarded by mutex: the folders read ahead, for the worker to take; and
  // buffers to read into again. Every buffer goes round again rather than
  // back to the allocator, which would hand its pages back to the system
  // and fault them in anew for the next. No more are made than are in use
  // at once: one per reader, the worker's, and one per folder read ahead.
  std::map<ReadAheadPosition, ReadFolder> readFolders;
  std::vector<FolderEntries> spareEntries;
  std::size_t readersBusy = 0;  // guarded by mutex
  // Guarded by mutex: readers waiting for room ahead of the worker, which
  // only the worker's move makes; a reader waiting for a folder to be found
  // is woken by the reader that finds it.
  std::size_t readersWaitingForRoom = 0;
  std::atomic<std::size_t> foldersHeld{0};
  // Folders read ahead of the worker without a wait for the disk, in a row.
  std::atomic<int> cachedFoldersInARow{0};

  void WakeWalker() {
    { std::lock_guard lock(mutex); }
    walkerWakes.notify_one();
  }

  bool GoOn() {
    std::lock_guard lock(mutex);
    return GoOnLocked();
  }
  // False for good once the worker asks for a stop.
  bool GoOnLocked() {
    if (!stopped && (stop->load() || quit->load())) EndLocked();
    return !stopped;
  }
  void EndLocked() {
    stopped = true;
    jobs.clear();
    folderJobs.clear();
    readFolders.clear();
    spareEntries.clear();
    warmerWakes.notify_all();
    walkerWakes.notify_all();
  }

  // Waits until the worker's counter reaches target; false on a stop.
  bool WaitForWorker(std::atomic<std::uint64_t>& counter, std::atomic<std::uint64_t>& wakeAt,
                     std::uint64_t target) {
    std::unique_lock lock(mutex);
    for (;;) {
      if (!GoOnLocked()) return false;
      // Set before the counter is read again, and the worker reads it after
      // moving the counter: one of the two sees the other.
      wakeAt.store(target);
      if (counter.load() >= target) break;
      walkerWakes.wait(lock);
    }
    wakeAt.store(kNever);
    return true;
  }

  void ForgetPassed() {
    const std::uint64_t worker = workerEntries.load();
    while (!asked.empty() && asked.begin()->first <= worker) {
      bytesAhead -= asked.begin()->second;
      asked.erase(asked.begin());
    }
  }
};

// Starts a listing's folder readers (folder_readers.cpp).
void StartFolderReaders(const std::shared_ptr<ReadAhead::State>& state);

}  // namespace quarrix
