// SPDX-License-Identifier: GPL-3.0-or-later
// A listing's read-ahead (read_ahead.h): a few threads read the folders the
// worker comes to next, side by side. One folder after the other, as the
// worker goes, each waits for the disk while the others wait too; so the
// readers take the earliest folder known in walk order that the worker has
// not come to, and read it as the worker will: open relative to its parent,
// never through a link nor onto a pseudo file system from another, its
// entries, the status of those the mask passes, and its subfolders, which
// become the next folders to read.
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/attributes.h"
#include "engine/enumeration.h"
#include "engine/folder_entries.h"
#include "engine/folder_source.h"
#include "engine/path_parts.h"
#include "engine/pseudo_file_system.h"
#include "engine/read_ahead_state.h"
#include "engine/subfolders.h"

namespace quarrix {
namespace {

using State = ReadAhead::State;

// Past this many folders read ahead in a row without a wait for the disk,
// the tree is taken to be cached, and the readers end: the worker reads a
// cached folder as fast as they would. A cold tree never comes near it.
constexpr int kCachedFoldersForGood = 48;
// Entries whose status is read between two looks at a stop request.
constexpr int kEntriesBetweenStopChecks = 64;

bool IsPrefix(const ReadAheadPosition& prefix, const ReadAheadPosition& of) {
  return prefix.size() <= of.size() && std::equal(prefix.begin(), prefix.end(), of.begin());
}

// The reads from the disk the calling thread has asked for: a folder read
// without one came from the cache. (Giving the processor up is no sign: a
// thread also waits for a lock, or for a sanitizer's allocator.)
long DiskReads() {
  rusage usage{};
  return ::getrusage(RUSAGE_THREAD, &usage) == 0 ? usage.ru_inblock : 0;
}

// Forgets what the worker has passed: folders read that it has reached, and
// folders still to read whose whole subtree lies behind it. The folders on
// its way down are still read, for their subfolders.
void ForgetPassedFolders(State& s) {
  const ReadAheadPosition& worker = s.workerAt;
  while (!s.foldersAhead.empty() && *s.foldersAhead.begin() <= worker) {
    s.foldersAhead.erase(s.foldersAhead.begin());
  }
  // The folder the worker is at was taken, or the worker opened it itself.
  while (!s.readFolders.empty() && s.readFolders.begin()->first < worker) {
    s.spareEntries.push_back(std::move(s.readFolders.begin()->second.entries));
    s.readFolders.erase(s.readFolders.begin());
  }
  for (auto job = s.folderJobs.begin(); job != s.folderJobs.end() && job->first < worker;) {
    job = IsPrefix(job->first, worker) ? std::next(job) : s.folderJobs.erase(job);
  }
}

// Whether the earliest folder still to read may be read now: the worker has
// come to it (it is read for its subfolders), or there is room ahead.
bool CanTake(const State& s) {
  return !s.folderJobs.empty() &&
         (s.folderJobs.begin()->first <= s.workerAt || s.foldersAhead.size() < s.limits.Folders);
}

class FolderReader {
 public:
  explicit FolderReader(State& state) : s_(state) {}
  void Run();

 private:
  // Reads the folder into entries_: false when it is not to be read. Its
  // subfolders' names, and the folder kept open when it may be (for its
  // subfolders, or for the worker to take).
  bool Read(const State::FolderJob& job, bool ahead, std::vector<std::string>& subfolders,
            std::shared_ptr<State::OpenFolder>& folder);

  State& s_;
  FolderEntries entries_;
  long diskReads_ = 0;  // this thread's, when it last looked
};

void FolderReader::Run() {
  std::unique_lock lock(s_.mutex);
  for (;;) {
    ReadAheadPosition position;
    State::FolderJob job;
    bool ahead = false;
    for (;;) {
      if (!s_.GoOnLocked()) return;
      ForgetPassedFolders(s_);
      if (s_.folderJobs.empty() && s_.readersBusy == 0) {  // nothing more will be found
        s_.walkerWakes.notify_all();
        return;
      }
      if (CanTake(s_)) {
        const auto first = s_.folderJobs.begin();
        ahead = first->first > s_.workerAt;
        position = first->first;
        job = std::move(first->second);
        s_.folderJobs.erase(first);
        break;
      }
      const bool forRoom = !s_.folderJobs.empty();
      s_.readersWaitingForRoom += forRoom;
      s_.walkerWakes.wait(lock);
      s_.readersWaitingForRoom -= forRoom;
    }
    if (ahead) s_.foldersAhead.insert(position);
    ++s_.readersBusy;
    // One reader woken at a time, each waking the next while there is more
    // to take: a herd woken for each folder the worker comes to would cost
    // more than the reading.
    if (CanTake(s_)) s_.walkerWakes.notify_one();
    lock.unlock();

    std::vector<std::string> subfolders;
    std::shared_ptr<State::OpenFolder> folder;
    const bool read = Read(job, ahead, subfolders, folder);
    // Only the start has no parent, and it is never read ahead: the worker
    // is there from the first.
    const FileIdentity parent = job.parent ? job.parent->identity : FileIdentity{};
    std::string name = std::move(job.name);
    job = {};  // the parent's descriptor closes with its last subfolder read

    lock.lock();
    --s_.readersBusy;
    // Kept for the worker, who then need neither open nor read the folder.
    if (read && ahead && folder && !s_.stopped && s_.foldersAhead.count(position) != 0) {
      s_.readFolders[position] = {parent, std::move(name), folder, std::move(entries_)};
      entries_ = {};
      if (!s_.spareEntries.empty()) {
        entries_ = std::move(s_.spareEntries.back());
        s_.spareEntries.pop_back();
      }
    }
    if (folder && !subfolders.empty() && !s_.stopped) {
      position.push_back(0);
      for (std::size_t i = 0; i < subfolders.size(); ++i) {
        position.back() = static_cast<std::uint32_t>(i);
        s_.folderJobs.emplace(position, State::FolderJob{folder, std::move(subfolders[i])});
      }
    }
    folder.reset();
  }
}

bool FolderReader::Read(const State::FolderJob& job, bool ahead,
                        std::vector<std::string>& subfolders,
                        std::shared_ptr<State::OpenFolder>& folder) {
  FolderSource& source = SystemFolders();
  UniqueFd fd(job.parent ? OpenSubfolder(source, job.parent->fd.Get(), job.name.c_str())
                         : OpenNamedFolder(source, job.name));
  struct stat status {};
  if (!fd.IsOpen() || ::fstat(fd.Get(), &status) != 0) return false;
  // As the walk (folder_stack.h): on the parent's own file system there is
  // nothing to ask.
  if (job.parent && status.st_dev != job.parent->identity.Device &&
      IsPseudoFileSystem(fd.Get(), status.st_dev)) {
    return false;
  }
  entries_.Read(source, fd.Get());

  TSearchRec entry;
  // A folder the worker has reached is read for its subfolders only.
  if (ahead && EnumFirst(entries_, fd.Get(), s_.plan.NameMask, faAnyFile, entry)) {
    int sinceCheck = 0;
    while (EnumNext(entry)) {
      if (++sinceCheck == kEntriesBetweenStopChecks) {
        sinceCheck = 0;
        if (!s_.GoOn()) return false;
      }
    }
  }
  // A folder the worker came to first counts as cached too: readers that
  // lag behind a worker that never waits for the disk only cost it time.
  // Between two folders a reader reads nothing from the disk, so one look
  // per folder serves as the end of one and the start of the next.
  const long diskReadsBefore = std::exchange(diskReads_, DiskReads());
  if (!ahead || diskReads_ == diskReadsBefore) {
    if (s_.cachedFoldersInARow.fetch_add(1) + 1 >= kCachedFoldersForGood) {
      std::lock_guard lock(s_.mutex);
      s_.EndLocked();
      return false;
    }
  } else {
    s_.cachedFoldersInARow.store(0);
  }

  AppendSubfolders(entries_, fd.Get(), subfolders);
  if (subfolders.empty() && !ahead) return true;
  // Past the bound, this folder's subtree is left to the worker alone, and
  // the worker opens the folder itself.
  if (s_.foldersHeld.fetch_add(1) >= s_.limits.HeldFolders) {
    s_.foldersHeld.fetch_sub(1);
    return true;
  }
  folder = std::make_shared<State::OpenFolder>();
  folder->fd = std::move(fd);
  folder->identity = {status.st_dev, status.st_ino};
  folder->held = &s_.foldersHeld;
  return true;
}

}  // namespace

void StartFolderReaders(const std::shared_ptr<State>& state) {
  // The start, by its path, as the walk opens it; without subfolders to
  // read there is nothing the worker's own read of it would not do.
  if (!state->plan.Subfolders || state->plan.Directory.empty()) return;
  state->folderJobs.emplace(ReadAheadPosition{},
                            State::FolderJob{nullptr, FolderPath(state->plan.Directory)});
  // Detached, as the rest of the read-ahead. Should a thread not start,
  // those started end at once: the worker goes on without them.
  try {
    for (std::uint64_t i = 0; i < state->limits.FolderReaders; ++i) {
      std::thread([state] { FolderReader(*state).Run(); }).detach();
    }
  } catch (...) {
    std::lock_guard lock(state->mutex);
    state->EndLocked();
    throw;
  }
}

}  // namespace quarrix
