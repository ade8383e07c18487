// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/read_ahead/ahead_walk.h"

#include <fcntl.h>

#include <utility>

#include "engine/walk/attributes.h"
#include "engine/walk/enumeration.h"
#include "engine/walk/folder_entries.h"
#include "engine/walk/walk.h"

namespace quarrix {
namespace {

// Runs one helper's walk on the calling thread: Run steps from subfolder to subfolder, and Visit
// numbers each folder, holds back when too far ahead, hands its entries on and finds its
// subfolders for Run to go down into. The plan and both callbacks are held by reference, so they
// must outlive Run.
class AheadWalker {
 public:
  AheadWalker(AheadOfWorker& progress, const WalkPlan& plan, std::uint64_t foldersAhead,
              const std::function<bool()>& goesOn, const AheadVisit& visit)
      : progress_(progress),
        plan_(plan),
        foldersAhead_(foldersAhead),
        goesOn_(goesOn),
        visit_(visit) {}

  void Run() {
    Walk walk(plan_, SystemFolders());
    if (!progress_.GoOn() || !walk.Start() || !Visit(walk)) return;
    while (const std::string* name = walk.NextSubfolder()) {
      if (!progress_.GoOn() ||
          !WalkPlan::ReadsAheadInto(walk.Folder(), walk.Identity(), name->c_str())) {
        return;
      }
      if (walk.Enter() == Entering::Entered && !Visit(walk)) return;
    }
  }

 private:
  // False when the walk ends here.
  bool Visit(Walk& walk) {
    ++folders_;
    // With foldersAhead 32 and the worker at folder 1, folder 33 is read at once; folder 34 waits
    // until the worker reaches 34 - 16 = 18, so that the walk resumes with some room instead of
    // waiting at every folder.
    if (!goesOn_() || (folders_ > progress_.WorkerFolders() + foldersAhead_ &&
                       !progress_.WaitForWorkerFolders(folders_ - foldersAhead_ / 2))) {
      return false;
    }
    if (!progress_.GoOn()) return false;
    const int folder = walk.Folder();
    const AheadFolder place{folder, folders_, walk.Directory(), walk.Identity()};
    entries_.Read(SystemFolders(), folder);
    TSearchRec entry;
    if (EnumFirst(entries_, folder, plan_.NameMask(), faAnyFile, entry, plan_.TextSearchDetail())) {
      do {
        if (!plan_.IsVisited(entry)) continue;
        // Only entries that pass IsVisited advance the number, which keeps it in step with the
        // worker's count.
        if (!visit_(place, entry, ++entriesSeen_)) return false;
      } while (EnumNext(entry));
    }
    walk.FindSubfolders(entries_);
    return true;
  }

  AheadOfWorker& progress_;
  const WalkPlan& plan_;
  const std::uint64_t foldersAhead_;
  const std::function<bool()>& goesOn_;
  const AheadVisit& visit_;
  FolderEntries entries_;
  std::uint64_t folders_ = 0;  // visited, as the worker counts them
  std::uint64_t entriesSeen_ = 0;
};

}  // namespace

void WalkAhead(AheadOfWorker& progress, const WalkPlan& plan, std::uint64_t foldersAhead,
               const std::function<bool()>& goesOn, const AheadVisit& visit) {
  AheadWalker(progress, plan, foldersAhead, goesOn, visit).Run();
}

// While a copy is held `folder` is ignored, so Visit must come first for each new folder. A failed
// duplication stores nothing, and the next call tries again.
std::shared_ptr<const UniqueFd> FolderForJobs::Copy(int folder) {
  if (!copy_) {
    UniqueFd copy(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (!copy.IsOpen()) return nullptr;
    copy_ = std::make_shared<const UniqueFd>(std::move(copy));
  }
  return copy_;
}

}  // namespace quarrix
