// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/look_ahead/match_look_ahead.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/hand_over/futex.h"
#include "engine/read_ahead/ahead_walk.h"
#include "engine/text/text_search.h"
#include "engine/unique_fd.h"

// How a job passes from hand to hand. The walker writes it into a free slot
// of the ring and makes it waiting; a helper that takes it makes it
// searching, and done once its facts are in. The worker, at the job, takes a
// waiting one for itself, takes the facts of a done one, and waits for a
// searching one only while its helper gets on, then takes it over. Whoever
// lets go of the job last frees the slot: the worker, or the helper of a job
// taken over. Each slot's word holds the job's phase and a tag of its
// sequence number, so that a thread late to a job never mistakes the slot's
// next job for it.

namespace quarrix {
namespace {

using namespace std::chrono_literals;

// The worker takes over a file whose helper has read nothing for this long:
// held up, or left without a CPU by the programs that come first.
constexpr auto kPatience = 5ms;
// The walker wakes helpers for this many new jobs at a time.
constexpr std::uint64_t kAnnounceEvery = 8;
// Sleepers look again every so often, whether or not anybody wakes them.
constexpr auto kLookAgainAfter = 50ms;

enum Phase : std::uint32_t { kFree, kWaiting, kSearching, kDone, kWorkers, kTakenOver };

constexpr std::uint32_t Word(std::uint64_t sequence, Phase phase) {
  return static_cast<std::uint32_t>(sequence << 3) | phase;
}
constexpr Phase PhaseOf(std::uint32_t word) { return static_cast<Phase>(word & 7); }

// The folder of a job's file: its part below the start ("" for the start),
// and its identity as the walker entered it.
struct FolderPlace {
  std::uint64_t Number = 0;
  std::string Below;
  FileIdentity Identity;
};

// Each on a cache line of its own, as are the counts below: a thread that
// writes one must not slow down the threads that read its neighbours.
constexpr std::size_t kCacheLine = 64;

struct alignas(kCacheLine) Slot {
  std::atomic<std::uint32_t> word{Word(0, kFree)};
  // Moved on by the helper at every block it reads: the worker waits while
  // it moves.
  std::atomic<std::uint32_t> progress{0};
  // Written by the walker while the slot is free, read by whoever holds the
  // job.
  std::uint64_t entry = 0;
  std::string name;
  std::shared_ptr<const FolderPlace> folder;
  // Written by the helper while it searches, read by the worker once done.
  FileSearcher::Result result;
};

std::size_t RingSize(std::uint64_t entries) {
  std::size_t size = 64;
  while (size < entries) size *= 2;
  return size;
}

std::uint64_t BytesOf(const FileSearcher::Result& result) {
  return result.Facts ? result.Facts->Bytes() : 0;
}

// A count of wake-ups that sleepers wait on, and how many sleep on it now.
struct alignas(kCacheLine) Bell {
  std::atomic<std::uint32_t> tick{0};
  std::atomic<std::uint32_t> sleepers{0};

  // Sleeps unless ready() or the end; ready is asked once more after the
  // sleeper has counted itself, so that a ring between the two is not
  // missed.
  template <class Ready>
  void SleepUnless(const Ready& ready) {
    const std::uint32_t seen = tick.load();
    sleepers.fetch_add(1);
    if (!ready()) FutexWait(tick, seen, kLookAgainAfter);
    sleepers.fetch_sub(1);
  }
  // Wakes at most `most` sleepers, every one by default.
  void Ring(int most = INT_MAX) {
    tick.fetch_add(1);
    if (sleepers.load() > 0) FutexWake(tick, most);
  }
};

}  // namespace

class JobSearch;

// What the worker, the walker and the helpers share. Every thread holds it,
// so that it outlives a worker that is gone.
class MatchLookAhead::Shared final : public AheadOfWorker {
 public:
  Shared(const WalkPlan& plan, const FileIdentity& startIdentity, std::string searchText,
         const MatchOptions& matching, std::shared_ptr<FileSearcher> searcher,
         const std::atomic<bool>& stop, const std::atomic<bool>& quit, Limits limits,
         std::shared_ptr<CacheSightings> sightings)
      : AheadOfWorker(stop, quit),
        plan(plan),
        startIdentity(startIdentity),
        searchText(std::move(searchText)),
        matching(matching),
        searcher(std::move(searcher)),
        limits(limits),
        sightings(std::move(sightings)),
        slots_(RingSize(limits.Entries)) {}

  // Fixed at the start; read by every thread.
  const WalkPlan plan;
  // The folder the worker started from, which each helper opens for itself.
  const FileIdentity startIdentity;
  const std::string searchText;
  const MatchOptions matching;
  const std::shared_ptr<FileSearcher> searcher;
  const Limits limits;
  const std::shared_ptr<CacheSightings> sightings;

  bool Going() const { return !over_.load(); }

  // --- The walker. ---

  // Puts the next job into the ring once its slot is free; false on a stop.
  bool Publish(std::uint64_t entry, const std::string& name,
               const std::shared_ptr<const FolderPlace>& folder) {
    const std::uint64_t sequence = published_.load();
    Slot& slot = At(sequence);
    const auto free = [&] {
      return !Going() ||
             (sequence < consumed_.load() + slots_.size() && PhaseOf(slot.word.load()) == kFree);
    };
    if (!free()) {
      Announce();
      while (!free()) room_.SleepUnless(free);
    }
    // The worker's requests are looked at once a folder (WalkAhead).
    if (!Going()) return false;
    slot.entry = entry;
    slot.name = name;
    slot.folder = folder;
    slot.progress.store(0, std::memory_order_relaxed);
    slot.word.store(Word(sequence, kWaiting));
    published_.store(sequence + 1);
    if (sequence + 1 - announced_ >= kAnnounceEvery) Announce();
    return true;
  }
  // Wakes a helper for the jobs put in since the last time. The walker does
  // so a few jobs at a time, and before it waits or reads another folder,
  // rather than for each job: helpers that keep up with it would otherwise
  // be put to sleep and woken once a file.
  void Announce() {
    const std::uint64_t published = published_.load();
    if (published != announced_) jobs_.Ring(1);
    announced_ = published;
  }
  // Nothing more will be put in: the helpers end once no job is left.
  void WalkDone() {
    walkDone_.store(true);
    jobs_.Ring();
  }

  // Waits while the read-ahead finds the files on the disk; false on a stop.
  // Looked at again every so often: what it waits for is no event of its
  // own.
  bool WaitWhileTreeLooksCold() {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (!GoOnLocked()) return false;
      if (TreeLooksCached()) return true;
      walkerWakes_.wait_for(lock, 20ms);
    }
  }
  bool TreeLooksCached() const { return !sightings || sightings->LookCached(); }
  void ScannedCached(std::uint64_t entry) {
    if (sightings) sightings->ScannedCached(entry);
  }

  // --- The helpers. ---

  // The next waiting job in walk order, now the caller's; null when the
  // helpers are to end.
  Slot* TakeJob() {
    for (;;) {
      if (!Going()) return nullptr;
      if (bytesHeld_.load() >= limits.Bytes) {
        room_.SleepUnless([&] { return !Going() || bytesHeld_.load() < limits.Bytes; });
        continue;
      }
      if (Slot* slot = TakeWaitingJob()) {
        // The walker wakes one helper for the jobs it put in; each wakes the
        // next while jobs wait, so that the wake-ups cost the walker little.
        if (claimed_.load() < published_.load()) jobs_.Ring(1);
        return slot;
      }
      if (walkDone_.load() && claimed_.load() >= published_.load()) return nullptr;
      jobs_.SleepUnless(
          [&] { return !Going() || walkDone_.load() || claimed_.load() < published_.load(); });
    }
  }
  // Whether the worker has taken the job of `slot` over.
  static bool TakenOver(const Slot& slot) {
    return PhaseOf(slot.word.load(std::memory_order_relaxed)) == kTakenOver;
  }
  void Finish(Slot& slot, FileSearcher::Result result) {
    const std::uint32_t tag = slot.word.load() & ~std::uint32_t{7};
    const std::uint64_t bytes = BytesOf(result);
    slot.result = std::move(result);
    bytesHeld_.fetch_add(bytes);
    std::uint32_t expected = tag | kSearching;
    if (slot.word.compare_exchange_strong(expected, tag | kDone)) {
      if (workerWaitsFor_.load() == &slot) FutexWake(slot.word);
      return;
    }
    // Taken over: the worker has moved on, and the slot is the helper's to free.
    bytesHeld_.fetch_sub(bytes);
    slot.result = {};
    slot.folder.reset();
    slot.word.store(Word(0, kFree));
    room_.Ring();
  }

  // --- The worker. ---

  ~Shared();

  std::optional<FileFacts> FactsFor(std::uint64_t entry, const std::string& name) {
    for (;;) {
      const std::uint64_t sequence = consumed_.load();
      if (sequence >= published_.load()) return std::nullopt;
      Slot& slot = At(sequence);
      if (slot.entry > entry) return std::nullopt;
      const bool wanted = slot.entry == entry && slot.name == name;
      std::optional<FileFacts> facts = Take(sequence, slot, wanted);
      if (wanted) return facts;
    }
  }

  using ReadAheadStop::End;
  using ReadAheadStop::GoOn;

 private:
  Slot& At(std::uint64_t sequence) { return slots_[sequence & (slots_.size() - 1)]; }

  // The next waiting job in walk order, now the caller's; null when there is
  // none now.
  Slot* TakeWaitingJob() {
    for (;;) {
      std::uint64_t next = claimed_.load();
      const std::uint64_t consumed = consumed_.load();
      if (next < consumed) {  // the worker is past these
        claimed_.compare_exchange_weak(next, consumed);
        continue;
      }
      if (next >= published_.load()) return nullptr;
      if (!claimed_.compare_exchange_weak(next, next + 1)) continue;
      Slot& slot = At(next);
      std::uint32_t waiting = Word(next, kWaiting);
      if (slot.word.compare_exchange_strong(waiting, Word(next, kSearching))) return &slot;
    }
  }
  // While the worker waits for a helper, it searches the next waiting job
  // as a helper would: with few helpers, the one it waits for would
  // otherwise keep one file ahead of it, and the two would take turns.
  // Whether it found one.
  bool HelpOnce();

  void DropWorkLocked() override {
    over_.store(true);
    jobs_.Ring();
    room_.Ring();
    walkerWakes_.notify_all();
  }

  // The worker lets go of the job at `sequence`, which it has come to or
  // passed: the facts when wanted and done, else none, and the file is its
  // own to search.
  std::optional<FileFacts> Take(std::uint64_t sequence, Slot& slot, bool wanted) {
    std::uint32_t word = slot.word.load();
    for (;;) {
      switch (PhaseOf(word)) {
        case kWaiting:
          if (!slot.word.compare_exchange_weak(word, Word(sequence, kWorkers))) continue;
          Free(sequence, slot);
          return std::nullopt;
        case kDone: {
          std::optional<FileFacts> facts;
          bytesHeld_.fetch_sub(BytesOf(slot.result));
          if (wanted) facts = std::move(slot.result.Facts);
          Free(sequence, slot);
          return facts;
        }
        case kSearching:
          if (wanted && WaitWhileHelperGetsOn(slot, word)) continue;
          if (!slot.word.compare_exchange_strong(word, Word(sequence, kTakenOver))) continue;
          MoveOn(sequence);
          return std::nullopt;
        case kFree:
        case kWorkers:
        case kTakenOver: MoveOn(sequence); return std::nullopt;
      }
    }
  }
  // Waits while the job is searched and its helper reads on; false when the
  // helper has read nothing for a while. word: the job's word, as seen last.
  bool WaitWhileHelperGetsOn(Slot& slot, std::uint32_t& word) {
    std::uint32_t progress = slot.progress.load();
    auto since = std::chrono::steady_clock::now();
    workerWaitsFor_.store(&slot);
    while (PhaseOf(word = slot.word.load()) == kSearching && Going()) {
      if (!HelpOnce()) FutexWait(slot.word, word, 1ms);
      const auto now = std::chrono::steady_clock::now();
      if (const std::uint32_t seen = slot.progress.load(); seen != progress) {
        progress = seen;
        since = now;
      } else if (now - since >= kPatience) {
        break;
      }
    }
    workerWaitsFor_.store(nullptr);
    return PhaseOf(word) != kSearching;
  }
  void Free(std::uint64_t sequence, Slot& slot) {
    slot.result = {};
    slot.folder.reset();
    slot.word.store(Word(0, kFree));
    MoveOn(sequence);
  }
  void MoveOn(std::uint64_t sequence) {
    consumed_.store(sequence + 1);
    room_.Ring();
  }

  std::vector<Slot> slots_;
  // Jobs by sequence number: put in by the walker, taken by a helper, and
  // let go of by the worker; each count only grows.
  alignas(kCacheLine) std::atomic<std::uint64_t> published_{0};
  std::uint64_t announced_ = 0;  // the walker's: published_ when it last woke helpers
  alignas(kCacheLine) std::atomic<std::uint64_t> claimed_{0};
  alignas(kCacheLine) std::atomic<std::uint64_t> consumed_{0};
  alignas(kCacheLine) std::atomic<std::uint64_t> bytesHeld_{0};  // of the facts of done jobs
  std::atomic<bool> walkDone_{false};
  std::atomic<const Slot*> workerWaitsFor_{nullptr};
  std::atomic<bool> over_{false};
  Bell jobs_;  // a job put in, the walk's end
  Bell room_;  // a slot or bytes let go of: the walker and any helper waiting may go on
  // How the worker searches the jobs it helps with, made the first time.
  std::unique_ptr<JobSearch> workersSearch_;
  bool workerMayHelp_ = true;
};

namespace {

// The look-ahead only uses CPU time nobody else wants: the worker, the
// window's thread it hands its lines to, and whatever else runs on the
// machine come first. The worker searches what a helper leaves it.
void YieldToEveryoneElse() {
  sched_param none{};
  ::pthread_setschedparam(::pthread_self(), SCHED_IDLE, &none);
}

// Whether `fd` is open on the folder `identity`.
bool IsOpenOn(int fd, const FileIdentity& identity) {
  FileIdentity found;
  return IdentityOf(fd, found) && found == identity;
}

// A helper's way to the folders of its jobs: each folder is opened from the
// start by its names, no link followed on the way, and kept while the jobs
// stay in it.
class HelperFolder {
 public:
  // False when the start is no longer the folder the worker started from.
  bool OpenStart(const std::string& path, const FileIdentity& identity) {
    start_.Reset(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    return start_.IsOpen() && IsOpenOn(start_.Get(), identity);
  }

  // The folder's descriptor, or -1 when it cannot be reached as the one the
  // walker entered.
  int Reach(const FolderPlace& place) {
    if (place.Number != number_) Open(place);
    return fd_;
  }

 private:
  void Open(const FolderPlace& place) {
    number_ = place.Number;
    own_.Reset();
    fd_ = -1;
    if (place.Below.empty()) {
      fd_ = start_.Get();
      return;
    }
    if (place.Below.size() >= PATH_MAX) return;
    open_how how{};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    UniqueFd fd(static_cast<int>(
        ::syscall(SYS_openat2, start_.Get(), place.Below.c_str(), &how, sizeof how)));
    if (!fd.IsOpen() || !IsOpenOn(fd.Get(), place.Identity)) return;
    own_ = std::move(fd);
    fd_ = own_.Get();
  }

  UniqueFd start_;
  std::uint64_t number_ = 0;
  UniqueFd own_;
  int fd_ = -1;
};

// A descriptor table of the calling thread's own, so that its opens and
// closes wait for no other thread's in the kernel. ThreadSanitizer cannot
// tell one table from another, and takes a descriptor opened in one and
// closed in another for the same: under it, the helpers share the process's.
void TakeATableOfOwnDescriptors() {
#if !defined(__SANITIZE_THREAD__)
  ::unshare(CLONE_FILES);
#endif
}

}  // namespace

// What a thread that searches jobs needs of its own: a way to the folders,
// and a search.
class JobSearch {
 public:
  explicit JobSearch(FileSearcher& searcher) : searcher_(searcher) {}

  // False when the thread can search nothing: the start is no longer the
  // folder the worker started from.
  bool Begin(const MatchLookAhead::Shared& s) {
    if (!folders_.OpenStart(s.plan.StartPath(), s.startIdentity)) return false;
    try {
      search_.emplace(s.searchText, s.matching);
    } catch (...) {
      return false;  // a pattern the worker could not use either
    }
    return true;
  }

  // Searches the job, which the caller has taken, and hands it on.
  void Do(MatchLookAhead::Shared& s, Slot& slot) {
    const std::function<bool()> abandoned = [&] {
      slot.progress.fetch_add(1, std::memory_order_relaxed);
      return !s.Going() || MatchLookAhead::Shared::TakenOver(slot);
    };
    FileSearcher::Result result;
    const int folder = folders_.Reach(*slot.folder);
    if (folder >= 0 && s.TreeLooksCached()) {
      result = searcher_.Search(s.plan, *search_, folder, slot.name.c_str(), abandoned);
      if (result.Facts) s.ScannedCached(slot.entry);
    }
    s.Finish(slot, std::move(result));
  }

 private:
  FileSearcher& searcher_;
  HelperFolder folders_;
  std::optional<TextSearch> search_;
};

MatchLookAhead::Shared::~Shared() = default;

bool MatchLookAhead::Shared::HelpOnce() {
  if (!workerMayHelp_ || bytesHeld_.load() >= limits.Bytes) return false;
  if (!workersSearch_) {
    // Through the system's searcher, not the one the helpers were given:
    // what tests put there to hold a helper in a call would hold the worker.
    workersSearch_ = std::make_unique<JobSearch>(*SystemFileSearcher());
    workerMayHelp_ = workersSearch_->Begin(*this);
    if (!workerMayHelp_) return false;
  }
  Slot* slot = TakeWaitingJob();
  if (!slot) return false;
  workersSearch_->Do(*this, *slot);
  return true;
}

namespace {

void RunHelper(MatchLookAhead::Shared& s) {
  ::pthread_setname_np(::pthread_self(), "quarrix-helper");
  YieldToEveryoneElse();
  TakeATableOfOwnDescriptors();
  JobSearch jobs(*s.searcher);
  if (!jobs.Begin(s)) return;
  while (Slot* slot = s.TakeJob()) jobs.Do(s, *slot);
}

// Puts the files the worker will open into the ring, a bounded way ahead of
// it.
class Walker {
 public:
  explicit Walker(MatchLookAhead::Shared& shared) : s_(shared), limits_(shared.limits) {}
  void Run() {
    WalkAhead(
        s_, s_.plan, limits_.Folders,
        [&] {
          s_.Announce();
          return s_.WaitWhileTreeLooksCold();
        },
        [&](const AheadFolder& folder, const TSearchRec& entry, std::uint64_t number) {
          return Offer(folder, entry, number);
        });
  }

 private:
  // False on a stop.
  bool Offer(const AheadFolder& folder, const TSearchRec& entry, std::uint64_t number) {
    if (!place_ || place_->Number != folder.Number) place_ = PlaceOf(folder);
    if (!s_.plan.Opens(folder.Fd, entry) || number <= s_.WorkerEntries() + 1) return true;
    if (number > s_.WorkerEntries() + limits_.Entries) s_.Announce();
    if (!s_.WaitUntilEntryWithin(number, limits_.Entries)) return false;
    return s_.Publish(number, entry.Name, place_);
  }
  std::shared_ptr<const FolderPlace> PlaceOf(const AheadFolder& folder) const {
    auto place = std::make_shared<FolderPlace>();
    place->Number = folder.Number;
    place->Identity = folder.Identity;
    // The walk names each folder by the start's folder part and the names
    // on the way down, each with its "/".
    const std::string& start = s_.plan.Directory();
    if (folder.Directory.size() > start.size()) {
      place->Below = folder.Directory.substr(start.size());
      place->Below.pop_back();
    }
    return place;
  }

  MatchLookAhead::Shared& s_;
  const MatchLookAhead::Limits limits_;
  std::shared_ptr<const FolderPlace> place_;
};

}  // namespace

MatchLookAhead::MatchLookAhead(const WalkPlan& plan, const FileIdentity& startIdentity,
                               std::string searchText, const MatchOptions& matching,
                               std::shared_ptr<FileSearcher> searcher,
                               const std::atomic<bool>& stop, const std::atomic<bool>& quit,
                               Limits limits, std::shared_ptr<CacheSightings> sightings)
    : shared_(std::make_shared<Shared>(plan, startIdentity, std::move(searchText), matching,
                                       std::move(searcher), stop, quit, limits,
                                       std::move(sightings))) {
  Start<Shared>(shared_, shared_->limits.Helpers, RunHelper, [](Shared& s) {
    // The walker keeps the usual class: it does little, and helpers left
    // without jobs while it waits for a CPU would have nothing to do.
    ::pthread_setname_np(::pthread_self(), "quarrix-walker");
    Walker(s).Run();
    s.WalkDone();
  });
}

std::optional<FileFacts> MatchLookAhead::FactsForEntry(const std::string& name) {
  return shared_->FactsFor(shared_->WorkerEntries(), name);
}

}  // namespace quarrix
