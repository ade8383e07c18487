// SPDX-License-Identifier: GPL-3.0-or-later
// The run's walk: its plan (walk_plan.h) followed in walk order (walk.h),
// each folder listed as it is come to, and the helpers ahead of it.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <system_error>

#include "engine/ahead/look_ahead.h"
#include "engine/descriptor_budget.h"
#include "engine/exception.h"
#include "engine/path_parts.h"
#include "engine/search_run.h"
#include "engine/thread_dir.h"

namespace quarrix {

void SearchRun::ScanDirectory(std::string spec) {
  ThreadDir& w = worker_;
  // A quit request counts here too, so that a window closed between its
  // wake and the run's start is not kept waiting for a whole walk.
  if (w.StopRequested || w.QuitRequested) return;
  std::string directory = DirectoryPart(spec);
  // A NUL would cut the folder's path short and open some other folder.
  if (directory.find('\0') != std::string::npos) return;
  if (w.InputDescriptor >= 0) {
    if (report_) report_->SearchInput();
    return;
  }
  plan_.emplace(std::move(directory), NamePart(spec), w.SearchSubDirs, !w.SearchText.empty(),
                w.ExcludedFile,
                WalkOptions{w.HiddenFolders, w.SkipFolders, w.MinSize, w.MaxSize, w.IncludeNames,
                            w.ExcludeNames, w.OneFileSystem});

  Walk walk(*plan_, *w.Folders);
  if (!walk.Start()) {
    const int error = errno;
    ReportOpenFailure(plan_->StartPath(), error);
    return;
  }
  StartLookAhead(walk.Folder(), walk.Identity());
  VisitFolder(walk);
  while (const std::string* name = walk.NextSubfolder()) {
    try {
      w.StatusText = "Scanning directory " + walk.Directory() + *name;
      w.ShowStatus();
    } catch (const Exception& failure) {
      // The folder whose visit failed goes no further; the folders above it
      // carry on as after a stop.
      walk.PassOverRest();
      w.ShowFailure(failure.what());
      continue;
    }
    if (w.StopRequested || w.QuitRequested) continue;

    const Entering entering = walk.Enter();
    const int error = errno;
    switch (entering) {
      case Entering::Entered: VisitFolder(walk); break;
      case Entering::ParentGone:  // gone since it was read: so are its subfolders
        ReportOpenFailure(FolderPath(walk.Directory()), error);
        break;
      case Entering::Failed:
        // No longer a folder (a link or a file swapped in since its parent
        // was read) is passed over, as the enumeration would pass it over now.
        if (error != ENOTDIR) ReportOpenFailure(walk.Directory() + *name, error);
        break;
      case Entering::Refused: w.passedOver_.Add(PassedOver::OtherFileSystem); break;
    }
  }
}

void SearchRun::VisitFolder(Walk& walk) {
  folder_ = walk.Folder();
  facts_ = ahead_ ? ahead_->FolderVisited(walk.Position(), walk.Identity()) : nullptr;
  if (!facts_) entries_.Read(*worker_.Folders, folder_);
  listing_.ListDirectory(walk.Directory() + plan_->NameMask());
  if (facts_) {
    walk.TakeSubfolders(facts_->Subfolders);
  } else {
    walk.FindSubfolders(entries_, &worker_.passedOver_);
  }
}

namespace {

// The descriptors the helpers ahead of the worker may hold between them:
// what the process may still open, less what the worker's walk holds at
// most and room to spare for the front end. Under a tight limit the worker's
// own opens come first, and the helpers do not start.
std::uint64_t DescriptorsForHelpers() {
  constexpr std::uint64_t kFrontEnd = 64;
  constexpr std::uint64_t kKept = FolderStack::kMaxOpen + FolderStack::kBesidesStack + kFrontEnd;
  const std::uint64_t spare = SpareDescriptors();
  return spare > kKept ? spare - kKept : 0;
}

}  // namespace

void SearchRun::StartLookAhead(int start, const FileIdentity& startIdentity) {
  // A test's folders may not be the system's; no helper goes where it might
  // hang (WalkPlan::ReadsAheadOn); a worker without a thread of its own gets
  // none for its helpers either; and a listing of one folder leaves them
  // nothing to do.
  const ThreadDir& w = worker_;
  if (w.RunsAlone() || !w.AheadSearcher || w.LookAheadHelpers == 0 ||
      w.Folders != &SystemFolders() || (!plan_->OpensFiles() && !plan_->EntersSubfolders()) ||
      !WalkPlan::ReadsAheadOnFolder(start, startIdentity.Device)) {
    return;
  }
  LookAhead::Limits limits;
  // A listing's helpers only read folders, which the worker goes through
  // faster than a text search's files: past a few of them they contend for
  // the kernel's locks and cost CPU time without saving any (the Linux tree
  // lists as fast with four as with fourteen, for 10% less CPU time).
  constexpr std::size_t kListingHelpers = 4;
  limits.Helpers =
      plan_->OpensFiles() ? w.LookAheadHelpers : std::min(w.LookAheadHelpers, kListingHelpers);
  // One listing helper alone mostly reads the folder the worker then waits
  // for, and the hand-overs cost more than the reads save: on two CPUs the
  // Linux tree lists 13% slower than without it. So a listing takes two or
  // none.
  if (!plan_->OpensFiles() && limits.Helpers < 2) return;
  // No descriptors or no thread to spare: the search goes on without
  // helpers.
  if (DescriptorsForHelpers() < limits.MaxDescriptors()) return;
  try {
    ahead_ = std::make_unique<LookAhead>(*plan_, startIdentity, w.SearchText, w.Matching,
                                         w.AheadSearcher, w.StopRequested, w.QuitRequested, limits);
    worker_.KeepTrackOfHelpers(ahead_->Helpers());
  } catch (const std::system_error&) {
  }
}

void SearchRun::ReportOpenFailure(const std::string& path, int errorNumber) {
  worker_.passedOver_.Add(PassedOver::Unreadable);
  // A front end that cannot take the report fails the run as any other
  // failure of the walk does.
  try {
    worker_.handOver_.Run([&] { worker_.OwnerWindow->ReportOpenFailure(path, errorNumber); });
  } catch (const Exception& failure) {
    worker_.ShowFailure(failure.what());
  }
}

void SearchRun::ReportReadFailure(const std::string& path, int errorNumber) {
  worker_.passedOver_.Add(PassedOver::Unreadable);
  try {
    worker_.handOver_.Run([&] { worker_.OwnerWindow->ReportReadFailure(path, errorNumber); });
  } catch (const Exception& failure) {
    worker_.ShowFailure(failure.what());
  }
}

}  // namespace quarrix
