// SPDX-License-Identifier: GPL-3.0-or-later
// One folder after the other, as the worker goes, each waits for the disk
// while the others wait too; so the readers take the earliest folder known
// in walk order that the worker has not come to, and read it as the worker
// will.
#include "engine/read_ahead/folder_read_ahead.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/read_ahead/read_ahead_stop.h"
#include "engine/walk/attributes.h"
#include "engine/walk/enumeration.h"
#include "engine/walk/folder_source.h"

namespace quarrix {
namespace {

// Past this many folders read ahead in a row without a wait for the disk,
// the tree is taken to be cached, and the readers end: the worker reads a
// cached folder as fast as they would. A cold tree never comes near it.
constexpr int kCachedFoldersForGood = 48;
// Entries whose status is read between two looks at a stop request.
constexpr int kEntriesBetweenStopChecks = 64;

bool IsPrefix(const WalkPosition& prefix, const WalkPosition& of) {
  return prefix.size() <= of.size() && std::equal(prefix.begin(), prefix.end(), of.begin());
}

// The reads from the disk the calling thread has asked for: a folder read
// without one came from the cache. (Giving the processor up is no sign: a
// thread also waits for a lock, or for a sanitizer's allocator.)
long DiskReads() {
  rusage usage{};
  return ::getrusage(RUSAGE_THREAD, &usage) == 0 ? usage.ru_inblock : 0;
}

// A folder read, kept open while subfolders of it wait to be read, or for
// the worker to take.
struct OpenFolder {
  UniqueFd fd;
  FileIdentity identity;
  std::atomic<std::size_t>* held = nullptr;  // counts the folders kept open
  ~OpenFolder() {
    if (held != nullptr) held->fetch_sub(1);
  }
};

// A folder found, still to read.
struct FolderJob {
  std::shared_ptr<const OpenFolder> parent;  // none for the start, opened by its path
  std::string name;
};

}  // namespace

// What the worker and the readers share. Every thread holds it, so that it
// outlives a worker that is gone.
class FolderReadAhead::Shared final : public ReadAheadStop {
 public:
  Shared(const WalkPlan& plan, const std::atomic<bool>& stop, const std::atomic<bool>& quit,
         ReadAheadLimits limits)
      : ReadAheadStop(stop, quit), plan(plan), limits(limits) {
    // The start, by its path, as the walk opens it.
    jobs_.emplace(WalkPosition{}, FolderJob{nullptr, plan.StartPath()});
  }

  // Fixed at the start; read by every thread.
  const WalkPlan plan;
  const ReadAheadLimits limits;

  // --- The worker's side. ---

  // Moves the worker to `position`; and when it was read ahead, as the
  // subfolder `name` of `parent`, hands it over as TakeFolder says.
  UniqueFd MoveWorker(std::span<const std::uint32_t> position, const FileIdentity* parent = nullptr,
                      std::string_view name = {}, FolderEntries* entries = nullptr,
                      FileIdentity* identity = nullptr) {
    std::shared_ptr<const OpenFolder> folder;  // released after the lock
    UniqueFd fd;
    bool wake = false;
    {
      std::lock_guard lock(mutex_);
      workerAt_.assign(position.begin(), position.end());
      wake = readersWaitingForRoom_ > 0;
      const auto read = entries != nullptr ? readFolders_.find(workerAt_) : readFolders_.end();
      if (!StoppedLocked() && read != readFolders_.end()) {
        ReadFolder& taken = read->second;
        folder = std::move(taken.folder);
        // The worker's own descriptor, so that it may close it when it
        // likes; a copy costs no look-up of the name.
        if (taken.parent == *parent && taken.name == name)
          fd.Reset(::fcntl(folder->fd.Get(), F_DUPFD_CLOEXEC, 0));
        if (fd.IsOpen()) {
          std::swap(*entries, taken.entries);
          *identity = folder->identity;
        }
        spareEntries_.push_back(std::move(taken.entries));
        readFolders_.erase(read);
      }
    }
    if (wake) readerWakes_.notify_one();  // room for one more folder ahead
    return fd;
  }

  // --- The readers' side. ---

  // Waits for the next folder to read, the earliest known in walk order
  // that may be read now; false when the readers are to end. ahead: the
  // worker has not come to it yet.
  bool TakeJob(WalkPosition& position, FolderJob& job, bool& ahead) {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (!GoOnLocked()) return false;
      ForgetPassedFolders();
      if (jobs_.empty() && readersBusy_ == 0) {  // nothing more will be found
        readerWakes_.notify_all();
        return false;
      }
      if (CanTake()) break;
      const bool forRoom = !jobs_.empty();
      readersWaitingForRoom_ += forRoom;
      readerWakes_.wait(lock);
      readersWaitingForRoom_ -= forRoom;
    }
    const auto first = jobs_.begin();
    ahead = first->first > workerAt_;
    position = first->first;
    job = std::move(first->second);
    jobs_.erase(first);
    if (ahead) foldersAhead_.insert(position);
    ++readersBusy_;
    // One reader woken at a time, each waking the next while there is more
    // to take: a herd woken for each folder the worker comes to would cost
    // more than the reading.
    if (CanTake()) readerWakes_.notify_one();
    return true;
  }

  // A reader is done with the folder at `position`: what it read (in
  // `entries`, which get a spare buffer in exchange when they are kept for
  // the worker), the folder kept open if any, and its subfolders, which
  // become folders to read.
  void JobDone(WalkPosition position, bool read, bool ahead, const FileIdentity& parent,
               std::string name, std::shared_ptr<const OpenFolder> folder, FolderEntries& entries,
               std::vector<std::string>& subfolders) {
    std::lock_guard lock(mutex_);
    --readersBusy_;
    if (read && ahead && folder && !StoppedLocked() && foldersAhead_.count(position) != 0) {
      readFolders_[position] = {parent, std::move(name), folder, std::move(entries)};
      entries = {};
      if (!spareEntries_.empty()) {
        entries = std::move(spareEntries_.back());
        spareEntries_.pop_back();
      }
    }
    if (folder && !subfolders.empty() && !StoppedLocked()) {
      position.push_back(0);
      for (std::size_t i = 0; i < subfolders.size(); ++i) {
        position.back() = static_cast<std::uint32_t>(i);
        jobs_.emplace(position, FolderJob{folder, std::move(subfolders[i])});
      }
    }
  }

  // Counts a folder read; true when the readers are to go on. A folder the
  // worker came to first counts as cached too: readers that lag behind a
  // worker that never waits for the disk only cost it time.
  bool CountFolderRead(bool cached) {
    if (!cached) {
      cachedFoldersInARow_.store(0);
      return true;
    }
    if (cachedFoldersInARow_.fetch_add(1) + 1 < kCachedFoldersForGood) return true;
    End();
    return false;
  }

  // Counts a folder kept open; false past the bound, when the worker opens
  // it itself. The count goes down as the folder closes.
  bool HoldFolder(OpenFolder& folder) {
    if (foldersHeld_.fetch_add(1) >= limits.HeldFolders) {
      foldersHeld_.fetch_sub(1);
      return false;
    }
    folder.held = &foldersHeld_;
    return true;
  }

  using ReadAheadStop::End;
  using ReadAheadStop::GoOn;

 private:
  // A folder read ahead, still open, for the worker to take: where it was
  // opened, and what it holds.
  struct ReadFolder {
    FileIdentity parent;
    std::string name;
    std::shared_ptr<const OpenFolder> folder;
    FolderEntries entries;
  };

  void DropWorkLocked() override {
    jobs_.clear();
    readFolders_.clear();
    spareEntries_.clear();
    readerWakes_.notify_all();
  }

  // Forgets what the worker has passed: folders read that it has reached,
  // and folders still to read whose whole subtree lies behind it. The
  // folders on its way down are still read, for their subfolders.
  void ForgetPassedFolders() {
    while (!foldersAhead_.empty() && *foldersAhead_.begin() <= workerAt_) {
      foldersAhead_.erase(foldersAhead_.begin());
    }
    // The folder the worker is at was taken, or the worker opened it itself.
    while (!readFolders_.empty() && readFolders_.begin()->first < workerAt_) {
      spareEntries_.push_back(std::move(readFolders_.begin()->second.entries));
      readFolders_.erase(readFolders_.begin());
    }
    for (auto job = jobs_.begin(); job != jobs_.end() && job->first < workerAt_;) {
      job = IsPrefix(job->first, workerAt_) ? std::next(job) : jobs_.erase(job);
    }
  }

  // Whether the earliest folder still to read may be read now: the worker
  // has come to it (it is read for its subfolders), or there is room ahead.
  bool CanTake() const {
    return !jobs_.empty() &&
           (jobs_.begin()->first <= workerAt_ || foldersAhead_.size() < limits.Folders);
  }

  // Guarded by mutex_: the worker moved on, a folder was found or taken, a
  // stop.
  std::condition_variable readerWakes_;
  WalkPosition workerAt_;                   // guarded by mutex_
  std::map<WalkPosition, FolderJob> jobs_;  // guarded by mutex_: found, not yet read
  std::set<WalkPosition> foldersAhead_;     // guarded by mutex_: read, the worker not there yet
  // Guarded by mutex_: the folders read ahead, for the worker to take; and
  // buffers to read into again. Every buffer goes round again rather than
  // back to the allocator, which would hand its pages back to the system
  // and fault them in anew for the next. No more are made than are in use
  // at once: one per reader, the worker's, and one per folder read ahead.
  std::map<WalkPosition, ReadFolder> readFolders_;
  std::vector<FolderEntries> spareEntries_;
  std::size_t readersBusy_ = 0;  // guarded by mutex_
  // Guarded by mutex_: readers waiting for room ahead of the worker, which
  // only the worker's move makes; a reader waiting for a folder to be found
  // is woken by the reader that finds it.
  std::size_t readersWaitingForRoom_ = 0;
  std::atomic<std::size_t> foldersHeld_{0};
  // Folders read ahead of the worker without a wait for the disk, in a row.
  std::atomic<int> cachedFoldersInARow_{0};
};

namespace {

class FolderReader {
 public:
  explicit FolderReader(FolderReadAhead::Shared& shared) : s_(shared) {}
  void Run();

 private:
  // Reads the folder into entries_: false when it is not to be read. Its
  // subfolders' names, and the folder kept open when it may be (for its
  // subfolders, or for the worker to take).
  bool Read(const FolderJob& job, bool ahead, std::vector<std::string>& subfolders,
            std::shared_ptr<OpenFolder>& folder);

  FolderReadAhead::Shared& s_;
  FolderEntries entries_;
  long diskReads_ = 0;  // this thread's, when it last looked
};

void FolderReader::Run() {
  WalkPosition position;
  FolderJob job;
  bool ahead = false;
  while (s_.TakeJob(position, job, ahead)) {
    std::vector<std::string> subfolders;
    std::shared_ptr<OpenFolder> folder;
    const bool read = Read(job, ahead, subfolders, folder);
    // Only the start has no parent, and it is never read ahead: the worker
    // is there from the first.
    const FileIdentity parent = job.parent ? job.parent->identity : FileIdentity{};
    std::string name = std::move(job.name);
    job = {};  // the parent's descriptor closes with its last subfolder read
    s_.JobDone(std::move(position), read, ahead, parent, std::move(name), std::move(folder),
               entries_, subfolders);
  }
}

bool FolderReader::Read(const FolderJob& job, bool ahead, std::vector<std::string>& subfolders,
                        std::shared_ptr<OpenFolder>& folder) {
  FolderSource& source = SystemFolders();
  UniqueFd fd;
  FileIdentity identity;
  if (job.parent) {
    // No read starts after the worker's stop; and none in a file system
    // that may hang (WalkPlan::ReadsAheadInto): the worker reads it itself.
    if (!s_.GoOn() ||
        !WalkPlan::ReadsAheadInto(job.parent->fd.Get(), job.parent->identity, job.name.c_str())) {
      return false;
    }
    if (s_.plan.OpenSubfolderToEnter(source, job.parent->fd.Get(), job.parent->identity,
                                     job.name.c_str(), fd, identity) != Entering::Entered) {
      return false;
    }
  } else {
    fd.Reset(OpenNamedFolder(source, job.name));
    struct stat status {};
    if (!fd.IsOpen() || ::fstat(fd.Get(), &status) != 0) return false;
    identity = {status.st_dev, status.st_ino};
  }
  entries_.Read(source, fd.Get());

  TSearchRec entry;
  // A folder the worker has reached is read for its subfolders only.
  if (ahead && EnumFirst(entries_, fd.Get(), s_.plan.NameMask(), faAnyFile, entry)) {
    int sinceCheck = 0;
    while (EnumNext(entry)) {
      if (++sinceCheck == kEntriesBetweenStopChecks) {
        sinceCheck = 0;
        if (!s_.GoOn()) return false;
      }
    }
  }
  // Between two folders a reader reads nothing from the disk, so one look
  // per folder serves as the end of one and the start of the next.
  const long diskReadsBefore = std::exchange(diskReads_, DiskReads());
  if (!s_.CountFolderRead(!ahead || diskReads_ == diskReadsBefore)) return false;

  s_.plan.AppendSubfolders(entries_, fd.Get(), subfolders);
  if (subfolders.empty() && !ahead) return true;
  // Past the bound, this folder's subtree is left to the worker alone, and
  // the worker opens the folder itself.
  auto kept = std::make_shared<OpenFolder>();
  if (!s_.HoldFolder(*kept)) return true;
  kept->fd = std::move(fd);
  kept->identity = identity;
  folder = std::move(kept);
  return true;
}

}  // namespace

FolderReadAhead::FolderReadAhead(const WalkPlan& plan, const std::atomic<bool>& stop,
                                 const std::atomic<bool>& quit, ReadAheadLimits limits)
    : shared_(std::make_shared<Shared>(plan, stop, quit, limits)) {
  // Without subfolders to read there is nothing the worker's own read of the
  // start would not do.
  if (!plan.EntersSubfolders()) return;
  // Detached: each thread keeps the shared state alive, and the worker never
  // waits for one held in a system call. Should a thread not start, those
  // started end at once.
  try {
    for (std::uint64_t i = 0; i < shared_->limits.FolderReaders; ++i) {
      std::thread([shared = shared_] { FolderReader(*shared).Run(); }).detach();
    }
  } catch (...) {
    shared_->End();
    throw;
  }
}

FolderReadAhead::~FolderReadAhead() { Stop(); }

void FolderReadAhead::FolderVisited(std::span<const std::uint32_t> position) {
  // TakeFolder moved the worker there already, whatever it found.
  const bool taken = std::exchange(taken_, false) &&
                     std::equal(position.begin(), position.end(), takenAt_.begin(), takenAt_.end());
  if (!taken) shared_->MoveWorker(position);
}

UniqueFd FolderReadAhead::TakeFolder(std::span<const std::uint32_t> position,
                                     const FileIdentity& parent, std::string_view name,
                                     FolderEntries& entries, FileIdentity& identity) {
  takenAt_.assign(position.begin(), position.end());
  taken_ = true;
  return shared_->MoveWorker(position, &parent, name, &entries, &identity);
}

void FolderReadAhead::Stop() { shared_->End(); }

}  // namespace quarrix
