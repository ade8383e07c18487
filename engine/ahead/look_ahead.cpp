// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ahead/look_ahead.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/ahead/ahead_stop.h"
#include "engine/hand_over/futex.h"
#include "engine/signals_blocked.h"
#include "engine/text/text_search.h"
#include "engine/unique_fd.h"
#include "engine/walk/attributes.h"
#include "engine/walk/enumeration.h"
#include "engine/walk/folder_entries.h"
#include "engine/walk/folder_source.h"

// How a file passes from hand to hand. A helper that reads a folder makes a
// job of each file the search opens there, waiting; a helper that claims one
// makes it searching, and done once its facts are in. The worker, at the
// file, takes a waiting one for itself, takes the facts of a done one, and
// waits for a searching one only while its helper reads on, then takes it
// over. Jobs are never used again, so a thread late to one cannot mistake
// another for it; the folder that holds them lives while anybody holds it.

namespace quarrix {
namespace {

using namespace std::chrono_literals;

// The worker takes over a file whose helper has read nothing for this long:
// held up, or left without a CPU by the programs that come first.
constexpr auto kPatience = 5ms;
// Helpers with nothing to do look again every so often, whether or not
// anybody wakes them.
constexpr auto kLookAgainAfter = 50ms;
// A helper joins another in a folder's files only while more than this many
// are left to each of them, or when there is nothing else to do.
constexpr std::size_t kFilesPerHelper = 16;
// Entries a helper enumerates between two looks at a stop.
constexpr int kEntriesBetweenStopChecks = 64;

enum Phase : std::uint32_t { kWaiting, kSearching, kDone, kWorkers, kTakenOver };

// On a cache line of its own: helpers move one job's progress while the
// worker reads its neighbour's phase.
constexpr std::size_t kCacheLine = 64;

struct alignas(kCacheLine) FileJob {
  std::atomic<std::uint32_t> phase{kWaiting};
  // Moved on by the helper at every block it reads: the worker waits while
  // it moves.
  std::atomic<std::uint32_t> progress{0};
  std::string name;
  // The helper's while it searches; the worker's once done.
  std::optional<FileFacts> facts;
};

// How long the worker waits for a helper: for as long as the helper's count
// of what it has done moves, and kPatience more.
class Patience {
 public:
  explicit Patience(const std::atomic<std::uint32_t>& progress)
      : progress_(progress), seen_(progress.load()), since_(std::chrono::steady_clock::now()) {}
  // Whether the count has stood still for kPatience.
  bool Lost() {
    const auto now = std::chrono::steady_clock::now();
    if (const std::uint32_t seen = progress_.load(); seen != seen_) {
      seen_ = seen;
      since_ = now;
      return false;
    }
    return now - since_ >= kPatience;
  }

 private:
  const std::atomic<std::uint32_t>& progress_;
  std::uint32_t seen_;
  std::chrono::steady_clock::time_point since_;
};

bool IsPrefix(const WalkPosition& prefix, const WalkPosition& of) {
  return prefix.size() <= of.size() && std::equal(prefix.begin(), prefix.end(), of.begin());
}

// Whether the folder at `position`, and all below it, lie behind a worker at
// `workerAt`: before it in walk order, and not on its way down.
bool IsBehind(const WalkPosition& position, const WalkPosition& workerAt) {
  return position < workerAt && !IsPrefix(position, workerAt);
}

// Whether `fd` is open on the folder `identity`.
bool IsOpenOn(int fd, const FileIdentity& identity) {
  FileIdentity found;
  return IdentityOf(fd, found) && found == identity;
}

}  // namespace

struct LookAhead::Folder {
  WalkPosition Position;
  std::string Below;        // its path below the start, "" for the start
  FileIdentity Parent;      // as the helper that found it read it
  std::uint64_t Inode = 0;  // as the parent's entry names it
  // Written by the helper that reads it before it is handed on; read only
  // after that.
  std::shared_ptr<FolderFacts> Facts;
  std::unique_ptr<FileJob[]> Files;
  std::size_t FileCount = 0;
  // The next file no helper has claimed.
  std::atomic<std::size_t> NextFile{0};
  // While a helper reads it ahead of the worker: moved on every so many
  // entries, and its end, for a worker that waits for it.
  std::atomic<std::uint32_t> ReadProgress{0};
  std::atomic<std::uint32_t> BeingRead{0};
  std::size_t Searchers = 0;  // guarded by the shared mutex: helpers at its files

  // What it holds, once read: its visited entries and its subfolders.
  std::uint64_t Entries() const { return Facts->Visited.size() + Facts->Subfolders.size(); }
};

// What the worker and the helpers share. Every thread holds it, so that it
// outlives a worker that is gone.
class LookAhead::Shared final : public AheadStop {
 public:
  Shared(const WalkPlan& plan, const FileIdentity& startIdentity, std::string searchText,
         const MatchOptions& matching, std::shared_ptr<FileSearcher> searcher,
         const std::atomic<bool>& stop, const std::atomic<bool>& quit, Limits limits)
      : AheadStop(stop, quit),
        plan(plan),
        startIdentity(startIdentity),
        searchText(std::move(searchText)),
        matching(matching),
        searcher(std::move(searcher)),
        limits(limits) {
    auto start = std::make_shared<Folder>();
    toRead_.emplace(start->Position, std::move(start));
  }
  ~Shared() = default;

  // Fixed at the start; read by every thread.
  const WalkPlan plan;
  const FileIdentity startIdentity;
  const std::string searchText;
  const MatchOptions matching;
  const std::shared_ptr<FileSearcher> searcher;
  const Limits limits;

  // The folders by walk position. Their nodes are made before the lock is
  // taken and freed after it is let go (FolderNode), and move from map to
  // map as a folder's state changes: an allocation or a free under the
  // lock, often of memory from another thread's arena, lengthened every
  // hold, and a search of the Linux tree on 15 CPUs took 9% longer so.
  using FolderMap = std::map<WalkPosition, std::shared_ptr<Folder>>;
  using FolderNode = FolderMap::node_type;
  static FolderNode NodeFor(const std::shared_ptr<Folder>& folder) {
    FolderMap one;
    one.emplace(folder->Position, folder);
    return one.extract(one.begin());
  }

  bool Going() const { return !over_.load(); }
  bool RoomForFacts() const { return bytesHeld_.load() < limits.Bytes; }

  // --- The helpers. ---

  struct Work {
    std::shared_ptr<Folder> folder;
    bool read = false;   // the folder to read; else files of it to search
    bool ahead = false;  // read before the worker comes to it
  };

  // The files of a folder a helper is done with: every one has been
  // claimed, or there is no room for their facts. Told with the helper's
  // next TakeWork, under the same lock.
  struct LeftFiles {
    std::shared_ptr<Folder> folder;
    bool allClaimed = false;
  };

  // Waits for the earliest work in walk order that may be done now; false
  // when the helpers are to end. left: the files the helper is done with,
  // if any; told here and cleared.
  bool TakeWork(Work& work, LeftFiles& left) {
    FolderNode leftNode;  // these two freed after the lock
    FolderNode readNode;
    std::unique_lock lock(mutex_);
    if (left.folder) {
      leftNode = LeftFilesLocked(*left.folder, left.allClaimed);
      left = {};
    }
    for (;;) {
      if (!GoOnLocked()) return false;
      const bool roomForFacts = RoomForFacts();
      const auto files = roomForFacts ? FolderToSearch(kFilesPerHelper) : withFiles_.end();
      const auto next = toRead_.begin();
      const bool canRead =
          next != toRead_.end() && (next->first <= workerAt_ || RoomAheadLocked(1));
      if (files != withFiles_.end() && (!canRead || files->first < next->first)) {
        work = {files->second, false, false};
        ++work.folder->Searchers;
        // The next helper joins in, and wakes the one after it, while the
        // folder has files enough for one more.
        if (waiting_ > 0 && FolderToSearch(kFilesPerHelper) != withFiles_.end()) {
          helperWakes_.notify_one();
        }
        return true;
      }
      if (canRead) {
        work = {next->second, true, !workerStarted_ || next->first > workerAt_};
        readNode = toRead_.extract(next);
        if (work.ahead) {
          work.folder->BeingRead.store(1);
          beingRead_.insert(std::move(readNode));
        }
        ++reading_;
        readingAhead_ += work.ahead;
        if (!workerStarted_) helperWakes_.notify_all();  // the worker may wait for the start
        // One helper woken at a time, each waking the next while there is
        // more to do: a herd woken for each folder would cost more than the
        // reading.
        if (!toRead_.empty() && waiting_ > 0) helperWakes_.notify_one();
        return true;
      }
      // Nothing else to do: any folder with files left.
      if (const auto any = roomForFacts ? FolderToSearch(0) : withFiles_.end();
          any != withFiles_.end()) {
        work = {any->second, false, false};
        ++work.folder->Searchers;
        return true;
      }
      if (toRead_.empty() && reading_ == 0 && withFiles_.empty()) {
        helperWakes_.notify_all();  // nothing more will be found
        return false;
      }
      // Held back by the bounds, the helpers wait until the worker has come
      // half the way: woken at every folder it comes to, they would cost it
      // a wake-up each, and read one folder a time.
      if (next != toRead_.end() || !withFiles_.empty()) waitForRoom_ = true;
      ++waiting_;
      helperWakes_.wait_for(lock, kLookAgainAfter);
      --waiting_;
    }
  }

  // A helper has read `folder` (read: its facts are in, and it was ahead of
  // the worker when taken) and found `subfolders` to read. Whether it is to
  // search the folder's files now.
  bool FolderRead(const std::shared_ptr<Folder>& folder, bool read, bool ahead,
                  std::vector<std::shared_ptr<Folder>>& subfolders) {
    // Made, and whatever is left of them freed, outside the lock.
    FolderNode readNode = read ? NodeFor(folder) : FolderNode();
    FolderNode filesNode = read && folder->FileCount > 0 ? NodeFor(folder) : FolderNode();
    FolderMap found;
    for (std::shared_ptr<Folder>& subfolder : subfolders) {
      found.emplace(subfolder->Position, std::move(subfolder));
    }
    FolderNode doneReading;
    std::lock_guard lock(mutex_);
    --reading_;
    readingAhead_ -= ahead;
    if (ahead) {
      doneReading = beingRead_.extract(folder->Position);
      folder->BeingRead.store(0);
      if (workerWaitsForFolder_ == folder.get()) FutexWake(folder->BeingRead);
    }
    if (StoppedLocked()) return false;
    bool searchNow = false;
    // A folder the worker came to meanwhile it has read itself, unless it
    // waits for it.
    if (read && (!workerStarted_ || folder->Position > workerAt_ ||
                 workerWaitsForFolder_ == folder.get())) {
      read_.insert(std::move(readNode));
      entriesAhead_ += folder->Entries();
      if (folder->FileCount > 0) {
        withFiles_.insert(std::move(filesNode));
        folder->Searchers = 1;
        searchNow = true;
      }
    }
    for (auto subfolder = found.begin(); subfolder != found.end();) {
      const auto next = std::next(subfolder);
      if (!IsBehind(subfolder->first, workerAt_)) toRead_.insert(found.extract(subfolder));
      subfolder = next;
    }
    if (waiting_ > 0) helperWakes_.notify_one();
    return searchNow;
  }

  // The folder's node, when it leaves withFiles_.
  FolderNode LeftFilesLocked(Folder& folder, bool allClaimed) {
    --folder.Searchers;
    if (!allClaimed) return {};
    const auto found = withFiles_.find(folder.Position);
    if (found == withFiles_.end() || found->second.get() != &folder) return {};
    return withFiles_.extract(found);
  }

  // The next file of `folder` no one has claimed, now the caller's; null
  // when there is none.
  static FileJob* Claim(Folder& folder) {
    for (;;) {
      const std::size_t next = folder.NextFile.fetch_add(1);
      if (next >= folder.FileCount) return nullptr;
      FileJob& job = folder.Files[next];
      std::uint32_t waiting = kWaiting;
      if (job.phase.compare_exchange_strong(waiting, kSearching)) return &job;
    }
  }

  // Whether the worker has taken the job over.
  static bool TakenOver(const FileJob& job) {
    return job.phase.load(std::memory_order_relaxed) == kTakenOver;
  }

  void Finish(FileJob& job, std::optional<FileFacts> facts) {
    const std::uint64_t bytes = facts ? facts->Bytes() : 0;
    job.facts = std::move(facts);
    bytesHeld_.fetch_add(bytes);
    std::uint32_t searching = kSearching;
    if (job.phase.compare_exchange_strong(searching, kDone)) {
      if (workerWaitsFor_.load() == &job) FutexWake(job.phase);
      return;
    }
    // Taken over: the worker has moved on without it.
    bytesHeld_.fetch_sub(bytes);
    job.facts.reset();
  }

  // --- The worker. ---

  // Moves the worker to `position`, which it entered as `identity`: the
  // folder there when a helper read that very folder ahead.
  std::shared_ptr<Folder> MoveWorker(const WalkPosition& position, const FileIdentity& identity) {
    std::shared_ptr<Folder> taken;
    std::vector<FolderNode> passed;  // let go of, and freed, after the lock
    FolderNode here;                 // freed after the lock
    {
      std::unique_lock lock(mutex_);
      workerAt_ = position;
      if (StoppedLocked()) return nullptr;
      if (!workerStarted_) {
        // The helpers start with the worker: the start's files are theirs to
        // search too, once one of them has read it.
        workerStarted_ = true;
        helperWakes_.wait_for(lock, kPatience, [&] { return toRead_.empty(); });
      }
      if (const auto reading = beingRead_.find(position); reading != beingRead_.end()) {
        // A helper reads it now: reading it again would take as long, and
        // leave the worker to search its files alone.
        const std::shared_ptr<Folder> folder = reading->second;
        workerWaitsForFolder_ = folder.get();
        lock.unlock();
        WaitWhileHelperReads(*folder);
        lock.lock();
        workerWaitsForFolder_ = nullptr;
        if (StoppedLocked()) return nullptr;
      }
      const auto read = read_.find(position);
      if (read != read_.end()) {
        if (read->second->Facts->Identity == identity) taken = read->second;
        entriesAhead_ -= read->second->Entries();
        here = read_.extract(read);
      }
      ForgetPassedLocked(taken.get(), passed);
      if (waitForRoom_ && RoomAheadLocked(2) && bytesHeld_.load() <= limits.Bytes / 2) {
        waitForRoom_ = false;
        helperWakes_.notify_all();
      }
    }
    for (FolderNode& folder : passed) LetGo(*folder.mapped(), 0);
    return taken;
  }

  // The worker lets go of the files of `folder` from `from` up to `to`,
  // which it has passed: a waiting one becomes its own (and so no helper's),
  // a done one gives its facts up, a searching one is taken over.
  void LetGo(Folder& folder, std::size_t from, std::size_t to = SIZE_MAX) {
    for (std::size_t i = from; i < std::min(to, folder.FileCount); ++i) {
      FileJob& job = folder.Files[i];
      std::uint32_t phase = job.phase.load();
      while (phase == kWaiting || phase == kSearching || phase == kDone) {
        if (phase == kDone) {
          bytesHeld_.fetch_sub(job.facts ? job.facts->Bytes() : 0);
          job.facts.reset();
          job.phase.store(kWorkers);
          break;
        }
        if (job.phase.compare_exchange_weak(phase, phase == kWaiting ? kWorkers : kTakenOver)) {
          break;
        }
      }
    }
  }

  // The worker's take of the job at its file: the facts when done, else
  // none, and the file is its own to search. folder: the file's folder, open.
  std::optional<FileFacts> Take(Folder& at, FileJob& job, int folder,
                                const std::function<bool()>& givesUp) {
    std::uint32_t phase = job.phase.load();
    for (;;) {
      switch (phase) {
        case kWaiting:
          if (!job.phase.compare_exchange_weak(phase, kWorkers)) continue;
          return std::nullopt;
        case kDone: {
          bytesHeld_.fetch_sub(job.facts ? job.facts->Bytes() : 0);
          std::optional<FileFacts> facts = std::move(job.facts);
          job.facts.reset();
          job.phase.store(kWorkers);
          return facts;
        }
        case kSearching:
          if (WaitWhileHelperGetsOn(at, job, folder, givesUp, phase)) continue;
          if (!job.phase.compare_exchange_strong(phase, kTakenOver)) continue;
          return std::nullopt;
        default: return std::nullopt;
      }
    }
  }

 private:
  void DropWorkLocked() override {
    over_.store(true);
    toRead_.clear();
    read_.clear();
    entriesAhead_ = 0;
    withFiles_.clear();
    beingRead_.clear();
    helperWakes_.notify_all();
  }

  // The earliest folder with more files no helper has claimed than
  // `perHelper` for each helper searching it. A folder's files are best
  // searched by the helper that read it, which has it open: another one
  // must reach it first, and helpers that all crowd into one folder would
  // each come back for more work after a file, and take turns at the lock.
  FolderMap::iterator FolderToSearch(std::size_t perHelper) {
    constexpr int kLookedAtMost = 16;
    int looked = 0;
    for (auto folder = withFiles_.begin(); folder != withFiles_.end() && looked < kLookedAtMost;
         ++folder, ++looked) {
      const Folder& f = *folder->second;
      const std::size_t next = std::min(f.NextFile.load(), f.FileCount);
      if (f.FileCount - next > f.Searchers * perHelper) return folder;
    }
    return withFiles_.end();
  }

  // Whether the folders read ahead of the worker, and their entries, are
  // below their bounds divided by `part`. A folder being read counts as one
  // entry until its entries are known.
  bool RoomAheadLocked(std::uint64_t part) const {
    return (read_.size() + readingAhead_) * part < limits.Folders &&
           (entriesAhead_ + readingAhead_) * part < limits.Entries;
  }

  // Forgets the folders the worker has passed: read, or holding files to
  // search, before its place (and the one at it unless it took it), and
  // those still to read whose whole subtree lies behind it. The folders on
  // its way down are still read, for their subfolders.
  void ForgetPassedLocked(const Folder* taken, std::vector<FolderNode>& passed) {
    while (!read_.empty() && read_.begin()->first < workerAt_) {
      entriesAhead_ -= read_.begin()->second->Entries();
      passed.push_back(read_.extract(read_.begin()));
    }
    while (!withFiles_.empty() && withFiles_.begin()->first <= workerAt_ &&
           withFiles_.begin()->second.get() != taken) {
      passed.push_back(withFiles_.extract(withFiles_.begin()));
    }
    // Not read yet, so without files to let go of.
    for (auto job = toRead_.begin(); job != toRead_.end() && job->first < workerAt_;) {
      const auto next = std::next(job);
      if (IsBehind(job->first, workerAt_)) passed.push_back(toRead_.extract(job));
      job = next;
    }
  }

  // Waits while a helper reads `folder` and gets on with it.
  void WaitWhileHelperReads(Folder& folder) {
    Patience patience(folder.ReadProgress);
    while (folder.BeingRead.load() != 0 && Going()) {
      FutexWait(folder.BeingRead, 1, 1ms);
      if (patience.Lost()) return;
    }
  }

  // Waits while the job is searched and its helper reads on; false when the
  // helper has read nothing for a while. phase: the job's, as seen last.
  bool WaitWhileHelperGetsOn(Folder& at, FileJob& job, int folder,
                             const std::function<bool()>& givesUp, std::uint32_t& phase) {
    Patience patience(job.progress);
    workerWaitsFor_.store(&job);
    while ((phase = job.phase.load()) == kSearching && Going() && !givesUp()) {
      if (!HelpOnce(at, folder)) FutexWait(job.phase, phase, 1ms);
      if (patience.Lost()) break;
    }
    workerWaitsFor_.store(nullptr);
    return phase != kSearching;
  }

  // While the worker waits for a helper, it searches the next file of its
  // folder no one has claimed, as a helper would: with few helpers, the one
  // it waits for would otherwise keep one file ahead of it, and the two
  // would take turns. Whether it found one.
  bool HelpOnce(Folder& at, int folder);

  // Guarded by mutex_: work found or room made ahead, the end.
  std::condition_variable_any helperWakes_;
  WalkPosition workerAt_;  // guarded by mutex_
  // Guarded by mutex_, by walk position: the folders found and not yet
  // read; read, ahead of the worker; and read, with files no helper has
  // claimed.
  FolderMap toRead_;
  FolderMap read_;
  FolderMap withFiles_;
  // Guarded by mutex_: the folders helpers read now ahead of the worker,
  // and the one the worker waits for, if any.
  FolderMap beingRead_;
  const Folder* workerWaitsForFolder_ = nullptr;
  // Guarded by mutex_: the worker has come to the start; until then every
  // folder counts as ahead of it.
  bool workerStarted_ = false;
  std::size_t reading_ = 0;         // guarded by mutex_: folders being read
  std::size_t readingAhead_ = 0;    // guarded by mutex_: of them, ahead of the worker
  std::uint64_t entriesAhead_ = 0;  // guarded by mutex_: of the folders in read_
  std::size_t waiting_ = 0;         // guarded by mutex_: helpers with nothing to do
  bool waitForRoom_ = false;        // guarded by mutex_: some of them, for the worker to move on
  alignas(kCacheLine) std::atomic<std::uint64_t> bytesHeld_{0};  // of the facts of done jobs
  std::atomic<const FileJob*> workerWaitsFor_{nullptr};
  std::atomic<bool> over_{false};
  // How the worker searches the files it helps with, made the first time.
  std::optional<TextSearch> workersSearch_;
  bool workerMayHelp_ = true;
};

namespace {

// A descriptor table of the calling thread's own, so that its opens and
// closes wait for no other thread's in the kernel. ThreadSanitizer cannot
// tell one table from another, and takes a descriptor opened in one and
// closed in another for the same: under it, the helpers share the process's.
void TakeATableOfOwnDescriptors() {
#if !defined(__SANITIZE_THREAD__)
  ::unshare(CLONE_FILES);
#endif
}

// Searches the file `job` of the open folder `folder` (on `device`) with
// `search`, and hands the job on.
void SearchJob(LookAhead::Shared& s, FileSearcher& searcher, TextSearch& search, FileJob& job,
               int folder, dev_t device) {
  const std::function<bool()> abandoned = [&] {
    job.progress.fetch_add(1, std::memory_order_relaxed);
    return !s.Going() || LookAhead::Shared::TakenOver(job);
  };
  s.Finish(job, searcher.Search(s.plan, search, folder, device, job.name.c_str(), abandoned));
}

// One helper thread: its way to the folders, and its search.
class Helper {
 public:
  explicit Helper(LookAhead::Shared& shared) : s_(shared) {}

  // False when the helper can do nothing: the start is no longer the folder
  // the worker started from.
  bool Begin() {
    start_.Reset(OpenNamedFolder(SystemFolders(), s_.plan.StartPath()));
    if (!start_.IsOpen() || !IsOpenOn(start_.Get(), s_.startIdentity)) return false;
    if (s_.plan.OpensFiles()) {
      try {
        search_.emplace(s_.searchText, s_.matching);
      } catch (...) {
        return false;  // a pattern the worker could not use either
      }
    }
    return true;
  }

  // The files it is done with, for its next TakeWork.
  LookAhead::Shared::LeftFiles& Left() { return left_; }

  void Do(const LookAhead::Shared::Work& work) {
    if (work.read) {
      Read(work);
    } else {
      SearchFiles(work.folder);
    }
  }

 private:
  // Opens the folder as the one its parent's entry named, or not at all.
  UniqueFd Reach(const LookAhead::Folder& folder, FileIdentity& identity) {
    if (folder.Below.empty()) {
      UniqueFd fd(::fcntl(start_.Get(), F_DUPFD_CLOEXEC, 0));
      identity = s_.startIdentity;
      return fd;
    }
    const std::size_t slash = folder.Below.rfind('/');
    const std::string_view parentBelow = slash == std::string::npos
                                             ? std::string_view()
                                             : std::string_view(folder.Below).substr(0, slash);
    const char* name = folder.Below.c_str() + (slash == std::string::npos ? 0 : slash + 1);
    const int parent = ReachParent(parentBelow, folder.Parent);
    // Asked here, by the helper about to enter it, rather than by the one
    // that found it: on a cold disk that one would wait for each
    // subfolder's inode in turn before handing any of them on.
    if (parent < 0 || !WalkPlan::ReadsAheadInto(parent, folder.Parent, name)) return {};
    UniqueFd fd(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (!fd.IsOpen() || !IdentityOf(fd.Get(), identity)) return {};
    // On its parent's file system it must be what the parent's entry named;
    // a file system mounted on it must be one the walk enters.
    const bool expected = identity.Device == folder.Parent.Device
                              ? identity.Inode == folder.Inode
                              : s_.plan.MayEnter(folder.Parent, fd.Get(), identity);
    return expected ? std::move(fd) : UniqueFd();
  }

  // The parent `below` the start, of identity `identity`, reached through
  // names alone and no link; kept, since the next folder is often its
  // sibling. -1 when it cannot be reached as that folder.
  int ReachParent(std::string_view below, const FileIdentity& identity) {
    if (below.empty()) return identity == s_.startIdentity ? start_.Get() : -1;
    if (parent_.IsOpen() && parentBelow_ == below && parentIdentity_ == identity) {
      return parent_.Get();
    }
    parent_.Reset();
    if (below.size() >= PATH_MAX) return -1;
    parentBelow_.assign(below);
    parentIdentity_ = identity;
    open_how how{};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    parent_.Reset(static_cast<int>(
        ::syscall(SYS_openat2, start_.Get(), parentBelow_.c_str(), &how, sizeof how)));
    if (parent_.IsOpen() && !IsOpenOn(parent_.Get(), identity)) parent_.Reset();
    return parent_.IsOpen() ? parent_.Get() : -1;
  }

  void Read(const LookAhead::Shared::Work& work) {
    LookAhead::Folder& folder = *work.folder;
    std::vector<std::shared_ptr<LookAhead::Folder>> subfolders;
    FileIdentity identity;
    UniqueFd fd = s_.Going() ? Reach(folder, identity) : UniqueFd();
    const bool read = fd.IsOpen() && ReadOpen(folder, work.ahead, fd.Get(), identity, subfolders);
    if (read) {
      // The files found here are searched next, by this helper first.
      filesFolder_ = std::move(fd);
      filesFolderOf_ = work.folder;
    }
    if (s_.FolderRead(work.folder, read && work.ahead, work.ahead, subfolders)) {
      SearchFiles(work.folder);
    }
  }

  // Reads the open folder: false on a stop.
  bool ReadOpen(LookAhead::Folder& folder, bool ahead, int fd, const FileIdentity& identity,
                std::vector<std::shared_ptr<LookAhead::Folder>>& subfolders) {
    entries_.Read(SystemFolders(), fd, &folder.ReadProgress);
    auto facts = std::make_shared<FolderFacts>();
    facts->Identity = identity;
    PassedOverTally passed;
    std::vector<std::string> files;
    // A folder the worker has reached is read for its subfolders only.
    if (ahead) {
      const EntryDetail detail = s_.plan.VisitDetail();
      TSearchRec entry;
      int sinceCheck = 0;
      if (EnumFirst(entries_, fd, s_.plan.NameMask(), faAnyFile, entry, detail)) {
        do {
          if (++sinceCheck == kEntriesBetweenStopChecks) {
            sinceCheck = 0;
            folder.ReadProgress.fetch_add(1, std::memory_order_relaxed);
            if (!s_.Going()) return false;
          }
          const Visit visit = s_.plan.Visiting(entry);
          if (visit == Visit::OutsideSizeRange) passed.Add(PassedOver::OutsideSizeRange);
          if (visit != Visit::Visited) continue;
          facts->Visited.push_back(VisitedEntry::From(entry));
          if (s_.plan.Opens(fd, entry)) files.push_back(entry.Name);
        } while (EnumNext(entry));
      }
    }
    std::vector<std::uint64_t> inodes;
    s_.plan.AppendSubfolders(entries_, fd, facts->Subfolders, &passed, &inodes);
    facts->Passed = passed.Snapshot();
    for (std::size_t i = 0; i < facts->Subfolders.size(); ++i) {
      const std::string& name = facts->Subfolders[i];
      auto subfolder = std::make_shared<LookAhead::Folder>();
      subfolder->Position = folder.Position;
      subfolder->Position.push_back(static_cast<std::uint32_t>(i));
      subfolder->Below = folder.Below.empty() ? name : folder.Below + '/' + name;
      subfolder->Parent = identity;
      subfolder->Inode = inodes[i];
      subfolders.push_back(std::move(subfolder));
    }
    folder.Files = std::make_unique<FileJob[]>(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) folder.Files[i].name = std::move(files[i]);
    folder.FileCount = files.size();
    folder.Facts = std::move(facts);
    return true;
  }

  void SearchFiles(const std::shared_ptr<LookAhead::Folder>& of) {
    LookAhead::Folder& folder = *of;
    if (filesFolderOf_ != of) {
      FileIdentity identity;
      filesFolder_ = Reach(folder, identity);
      filesFolderOf_ = of;
      if (filesFolder_.IsOpen() && identity != folder.Facts->Identity) filesFolder_.Reset();
    }
    for (;;) {
      if (!s_.RoomForFacts() || !s_.Going()) {
        left_ = {of, false};
        return;
      }
      FileJob* job = LookAhead::Shared::Claim(folder);
      if (!job) {
        left_ = {of, true};
        return;
      }
      if (!filesFolder_.IsOpen()) {
        s_.Finish(*job, std::nullopt);  // the worker's to search
        continue;
      }
      SearchJob(s_, *s_.searcher, *search_, *job, filesFolder_.Get(),
                folder.Facts->Identity.Device);
    }
  }

  LookAhead::Shared& s_;
  UniqueFd start_;
  // The parent reached last (ReachParent).
  UniqueFd parent_;
  std::string parentBelow_;
  FileIdentity parentIdentity_;
  std::optional<TextSearch> search_;
  FolderEntries entries_;
  // The folder whose files this helper searched or found last, open.
  UniqueFd filesFolder_;
  std::shared_ptr<const LookAhead::Folder> filesFolderOf_;
  LookAhead::Shared::LeftFiles left_;
};

void RunHelper(const std::shared_ptr<LookAhead::Shared>& shared) {
  LookAhead::Shared& s = *shared;
  ::pthread_setname_np(::pthread_self(), "quarrix-helper");
  // Helpers run at the worker's own priority. In the idle class, beside
  // programs that kept every CPU busy, a helper that lost its CPU while it
  // held the lock, a folder or a file the worker came to kept the worker
  // waiting for as long as it went without one: a search of the Linux tree
  // beside 15 busy loops on 15 CPUs took 3.5 s, six times as long as on one
  // thread, where it now takes 0.15 s.
  TakeATableOfOwnDescriptors();
  Helper helper(s);
  if (!helper.Begin()) return;
  LookAhead::Shared::Work work;
  while (s.TakeWork(work, helper.Left())) {
    helper.Do(work);
    work = {};
  }
}

}  // namespace

bool LookAhead::Shared::HelpOnce(Folder& at, int folder) {
  if (!workerMayHelp_ || !RoomForFacts()) return false;
  if (!workersSearch_) {
    try {
      workersSearch_.emplace(searchText, matching);
    } catch (...) {
      workerMayHelp_ = false;
      return false;
    }
  }
  FileJob* job = Claim(at);
  if (!job) return false;
  // Through the system's searcher, not the one the helpers were given: what
  // tests put there to hold a helper in a call would hold the worker.
  SearchJob(*this, *SystemFileSearcher(), *workersSearch_, *job, folder, at.Facts->Identity.Device);
  return true;
}

LookAhead::LookAhead(const WalkPlan& plan, const FileIdentity& startIdentity,
                     std::string searchText, const MatchOptions& matching,
                     std::shared_ptr<FileSearcher> searcher, const std::atomic<bool>& stop,
                     const std::atomic<bool>& quit, Limits limits)
    : shared_(std::make_shared<Shared>(plan, startIdentity, std::move(searchText), matching,
                                       std::move(searcher), stop, quit, limits)) {
  // Detached: each thread keeps the shared state alive, and the worker never
  // waits for one held in a system call. Should a thread not start, those
  // started end at once.
  // The helpers take no signal: one sent to the process would otherwise be
  // handled by whichever thread the system picks, and a helper may be held
  // in a read, or wait for a CPU on a busy machine.
  const SignalsBlocked blocked;
  try {
    for (std::size_t i = 0; i < shared_->limits.Helpers; ++i) {
      std::thread([shared = shared_] { RunHelper(shared); }).detach();
    }
  } catch (...) {
    shared_->End();
    throw;
  }
}

LookAhead::~LookAhead() { Stop(); }

std::shared_ptr<const FolderFacts> LookAhead::FolderVisited(const WalkPosition& position,
                                                            const FileIdentity& identity) {
  if (at_) shared_->LetGo(*at_, nextFile_);
  at_ = shared_->MoveWorker(position, identity);
  nextFile_ = 0;
  return at_ ? at_->Facts : nullptr;
}

std::optional<FileFacts> LookAhead::FactsForFile(const std::string& name, int folder,
                                                 const std::function<bool()>& givesUp) {
  if (!at_) return std::nullopt;
  for (std::size_t i = nextFile_; i < at_->FileCount; ++i) {
    if (at_->Files[i].name != name) continue;
    // Files the worker's enumeration no longer has (changed since the
    // helper read the folder) are let go.
    shared_->LetGo(*at_, nextFile_, i);
    nextFile_ = i + 1;
    return shared_->Take(*at_, at_->Files[i], folder, givesUp);
  }
  return std::nullopt;
}

void LookAhead::Stop() { shared_->End(); }

}  // namespace quarrix
