// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/read_ahead.h"

#include <fcntl.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/attributes.h"
#include "engine/enumeration.h"
#include "engine/folder_entries.h"
#include "engine/path_parts.h"
#include "engine/read_ahead_state.h"
#include "engine/subfolders.h"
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

void WarmerLoop(ReadAhead::State& s) {
  std::unique_lock lock(s.mutex);
  for (;;) {
    s.warmerWakes.wait(lock, [&] { return s.stopped || s.walkDone || !s.jobs.empty(); });
    // The worker's request is looked at here too: the walker, waiting for
    // room in the queue, may not be the first to see it.
    if (!s.GoOnLocked() || s.jobs.empty()) return;
    ReadAhead::State::Job job = std::move(s.jobs.front());
    s.jobs.pop_front();
    lock.unlock();
    s.walkerWakes.notify_one();  // room in the queue
    WarmOutcome outcome;
    // A file the worker has reached meanwhile is read by the worker itself.
    if (job.entry > s.workerEntries.load()) {
      outcome = s.warmer->Warm(job.folder->Get(), job.name.c_str(), job.limit);
    }
    if (outcome.Opened) {
      if (outcome.Cached) {
        s.cachedInARow.fetch_add(1);
      } else {
        s.cachedInARow.store(0);
      }
    }
    job.folder.reset();  // its descriptor closes with the last job in it
    lock.lock();
    const auto held = s.asked.find(job.entry);
    if (held != s.asked.end()) {
      s.bytesAhead -= held->second - outcome.Asked;
      held->second = outcome.Asked;
      if (outcome.Asked == 0) s.asked.erase(held);
    }
  }
}

class Walker {
 public:
  explicit Walker(ReadAhead::State& state) : s_(state), limits_(state.limits) {}
  void Run();

 private:
  struct Level {
    std::vector<std::string> subfolders;
    std::size_t next = 0;
  };
  bool Visit(int folder, std::vector<std::string>& subfolders);
  bool Queue(int folder, const TSearchRec& entry);

  ReadAhead::State& s_;
  const ReadAheadLimits limits_;
  FolderEntries entries_;
  std::uint64_t folders_ = 0;  // visited, as the worker counts them
  std::uint64_t entriesSeen_ = 0;
  // The folder being read, for the jobs in it, opened again on the first.
  std::shared_ptr<const UniqueFd> folderForJobs_;
};

void Walker::Run() {
  const std::string& directory = s_.plan.Directory;
  FolderStack folders(SystemFolders());
  if (!s_.GoOn() || !folders.OpenStart(FolderPath(directory))) return;
  std::vector<Level> levels(1);
  if (!Visit(folders.Descriptor(), levels.back().subfolders)) return;
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next == level.subfolders.size()) {
      levels.pop_back();
      folders.Leave();
      continue;
    }
    const std::string& name = level.subfolders[level.next++];
    if (folders.Descriptor() < 0) {
      level.next = level.subfolders.size();
      continue;
    }
    if (folders.Enter(name.c_str(), level.next == level.subfolders.size()) !=
        FolderStack::Entry::Entered) {
      continue;
    }
    Level below;
    if (!Visit(folders.Descriptor(), below.subfolders)) return;
    levels.push_back(std::move(below));
  }
}

// False on a stop.
bool Walker::Visit(int folder, std::vector<std::string>& subfolders) {
  ++folders_;
  if (folders_ > s_.workerFolders.load() + limits_.Folders &&
      !s_.WaitForWorker(s_.workerFolders, s_.wakeAtFolder, folders_ - limits_.Folders / 2)) {
    return false;
  }
  if (!s_.GoOn() || s_.cachedInARow.load() >= kCachedForGood) return false;
  entries_.Read(SystemFolders(), folder);
  folderForJobs_.reset();

  TSearchRec entry;
  if (EnumFirst(entries_, folder, s_.plan.NameMask, faAnyFile, entry, EntryDetail::NameAndKind)) {
    do {
      if (entry.Name == "." || entry.Name == "..") continue;
      ++entriesSeen_;
      if (!Queue(folder, entry)) return false;
    } while (EnumNext(entry));
  }
  folderForJobs_.reset();
  // As the walk: no folder part, no subfolders.
  if (!s_.plan.Subfolders || s_.plan.Directory.empty()) return true;
  AppendSubfolders(entries_, folder, subfolders);
  return true;
}

// Queues the entry for a warmer when it is worth it; false on a stop.
bool Walker::Queue(int folder, const TSearchRec& entry) {
  if (!entry.Regular) return true;
  if (s_.plan.ExcludedInode && entry.Inode == *s_.plan.ExcludedInode) return true;
  // The worker is there already, or past it.
  if (entriesSeen_ <= s_.workerEntries.load()) return true;
  if (s_.cachedInARow.load() >= kCachedRun && entriesSeen_ % kSampleEvery != 0) return true;

  if (entriesSeen_ > s_.workerEntries.load() + limits_.Entries &&
      !s_.WaitForWorker(s_.workerEntries, s_.wakeAtEntry, entriesSeen_ - limits_.Entries / 2)) {
    return false;
  }
  std::uint64_t waitFor = 0;
  {
    std::unique_lock lock(s_.mutex);
    for (;;) {
      if (!s_.GoOnLocked()) return false;
      s_.ForgetPassed();
      if (s_.bytesAhead >= limits_.Bytes) {
        waitFor = s_.asked.begin()->first;
        break;
      }
      if (s_.jobs.size() < kQueuedPerWarmer * limits_.Warmers) break;
      s_.walkerWakes.wait(lock);
    }
  }
  if (waitFor != 0) {
    if (!s_.WaitForWorker(s_.workerEntries, s_.wakeAtEntry, waitFor)) return false;
    return Queue(folder, entry);
  }
  if (!folderForJobs_) {
    UniqueFd copy(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (!copy.IsOpen()) return true;
    folderForJobs_ = std::make_shared<const UniqueFd>(std::move(copy));
  }
  std::lock_guard lock(s_.mutex);
  if (!s_.GoOnLocked()) return false;
  // Held for the job until it is done, and then what was asked for.
  const std::uint64_t limit = std::min(limits_.BytesPerFile, limits_.Bytes - s_.bytesAhead);
  s_.asked[entriesSeen_] = limit;
  s_.bytesAhead += limit;
  s_.jobs.push_back({folderForJobs_, entry.Name, entriesSeen_, limit});
  s_.warmerWakes.notify_one();
  return true;
}

}  // namespace

ReadAhead::ReadAhead(ReadAheadPlan plan, std::shared_ptr<FileWarmer> warmer,
                     const std::atomic<bool>& stop, const std::atomic<bool>& quit,
                     ReadAheadLimits limits)
    : state_(std::make_shared<State>(std::move(plan), std::move(warmer), stop, quit, limits)) {
  if (state_->plan.Listing) {
    StartFolderReaders(state_);
    return;
  }
  // Detached: each thread keeps the state alive, and the worker never waits
  // for one held in a system call.
  for (std::uint64_t i = 0; i < state_->limits.Warmers; ++i) {
    std::thread([state = state_] { WarmerLoop(*state); }).detach();
  }
  std::thread([state = state_] {
    Walker(*state).Run();
    std::lock_guard lock(state->mutex);
    state->walkDone = true;  // the warmers end once the queue is empty
    state->warmerWakes.notify_all();
  }).detach();
}

ReadAhead::~ReadAhead() { Stop(); }

void ReadAhead::FolderVisited(std::span<const std::uint32_t> position) {
  if (state_->plan.Listing) {
    if (std::exchange(reachedByTake_, false)) return;
    bool wake = false;
    {
      std::lock_guard lock(state_->mutex);
      wake = MoveListingWorker(position);
    }
    if (wake) state_->walkerWakes.notify_one();  // room for one more folder ahead
    return;
  }
  if (state_->workerFolders.fetch_add(1) + 1 >= state_->wakeAtFolder.load()) state_->WakeWalker();
}

UniqueFd ReadAhead::TakeFolder(std::span<const std::uint32_t> position,
                              const FileIdentity& parent, std::string_view name,
                              FolderEntries& entries, FileIdentity& identity) {
  if (!state_->plan.Listing) return {};
  State& s = *state_;
  std::shared_ptr<const State::OpenFolder> folder;  // released after the lock
  UniqueFd fd;
  bool wake = false;
  {
    std::lock_guard lock(s.mutex);
    // The worker is there now, whatever it finds: one lock for both.
    reachedByTake_ = true;
    wake = MoveListingWorker(position);
    const auto read = s.readFolders.find(s.workerAt);
    if (!s.stopped && read != s.readFolders.end()) {
      State::ReadFolder& taken = read->second;
      folder = std::move(taken.folder);
      // The worker's own descriptor, so that it may close it when it likes;
      // a copy costs no look-up of the name.
      if (taken.parent == parent && taken.name == name)
        fd.Reset(::fcntl(folder->fd.Get(), F_DUPFD_CLOEXEC, 0));
      if (fd.IsOpen()) {
        std::swap(entries, taken.entries);
        identity = folder->identity;
      }
      s.spareEntries.push_back(std::move(taken.entries));
      s.readFolders.erase(read);
    }
  }
  if (wake) s.walkerWakes.notify_one();
  return fd;
}

bool ReadAhead::MoveListingWorker(std::span<const std::uint32_t> position) {
  state_->workerAt.assign(position.begin(), position.end());
  return state_->readersWaitingForRoom > 0;
}

void ReadAhead::EntryExamined() {
  if (state_->workerEntries.fetch_add(1) + 1 >= state_->wakeAtEntry.load()) state_->WakeWalker();
}

void ReadAhead::Stop() {
  std::lock_guard lock(state_->mutex);
  state_->EndLocked();
}

}  // namespace quarrix
