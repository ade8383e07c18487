// SPDX-License-Identifier: GPL-3.0-or-later
// The worker's walk: the run's plan (walk_plan.h) followed in walk order
// (walk.h), each folder listed as it is come to. A stop request is noticed
// on entry to each folder only.
#include <cerrno>
#include <cstdint>
#include <string>
#include <system_error>

#include "engine/descriptor_budget.h"
#include "engine/exception.h"
#include "engine/look_ahead/match_look_ahead.h"
#include "engine/path_parts.h"
#include "engine/read_ahead/file_read_ahead.h"
#include "engine/read_ahead/folder_read_ahead.h"
#include "engine/read_ahead/read_ahead_limits.h"
#include "engine/thread_dir.h"
#include "engine/unique_fd.h"

namespace quarrix {

void ThreadDir::ScanDirectory(std::string spec) {
  // A quit request counts here too, so that a window closed between its
  // wake and the run's start is not kept waiting for a whole walk.
  if (StopRequested || QuitRequested) return;
  std::string directory = DirectoryPart(spec);
  // A NUL would cut the folder's path short and open some other folder.
  if (directory.find('\0') != std::string::npos) return;
  if (InputDescriptor >= 0) return SearchInput();
  plan_.emplace(std::move(directory), NamePart(spec), SearchSubDirs, !SearchText.empty(),
                ExcludedFile,
                WalkOptions{HiddenFolders, SkipFolders, MinSize, MaxSize, IncludeNames,
                            ExcludeNames, OneFileSystem});

  Walk walk(*plan_, *Folders);
  if (!walk.Start()) {
    const int error = errno;
    ReportOpenFailure(plan_->StartPath(), error);
    return;
  }
  StartReadAhead(walk.Folder(), walk.Identity());
  VisitFolder(walk, false);
  while (const std::string* name = walk.NextSubfolder()) {
    try {
      StatusText = "Scanning directory " + walk.Directory() + *name;
      ShowStatus();
    } catch (const Exception& failure) {
      // The folder whose visit failed goes no further; the folders above it
      // carry on as after a stop.
      walk.PassOverRest();
      ShowFailure(failure.what());
      continue;
    }
    if (StopRequested || QuitRequested) continue;

    bool entriesRead = false;
    const Entering entering = EnterSubfolder(walk, entriesRead);
    const int error = errno;
    switch (entering) {
      case Entering::Entered: VisitFolder(walk, entriesRead); break;
      case Entering::ParentGone:  // gone since it was read: so are its subfolders
        ReportOpenFailure(FolderPath(walk.Directory()), error);
        break;
      case Entering::Failed:
        // No longer a folder (a link or a file swapped in since its parent
        // was read) is passed over, as the enumeration would pass it over now.
        if (error != ENOTDIR) ReportOpenFailure(walk.Directory() + *name, error);
        break;
      case Entering::Refused: passedOver_.Add(PassedOver::OtherFileSystem); break;
    }
  }
}

Entering ThreadDir::EnterSubfolder(Walk& walk, bool& entriesRead) {
  if (!foldersAhead_) return walk.Enter();
  // A folder a reader read ahead was opened and read as the worker would
  // open and read it, a moment before.
  return walk.Enter([&](const std::string& name, FileIdentity& identity) {
    UniqueFd fd =
        foldersAhead_->TakeFolder(walk.Position(), walk.Identity(), name, folderEntries_, identity);
    entriesRead = fd.IsOpen();
    return fd;
  });
}

void ThreadDir::VisitFolder(Walk& walk, bool entriesRead) {
  currentFolder_ = walk.Folder();
  if (filesAhead_) filesAhead_->FolderVisited();
  if (matchesAhead_) matchesAhead_->FolderVisited();
  if (foldersAhead_) foldersAhead_->FolderVisited(walk.Position());
  if (!entriesRead) folderEntries_.Read(*Folders, currentFolder_);
  ListDirectory(walk.Directory() + plan_->NameMask());
  walk.FindSubfolders(folderEntries_, &passedOver_);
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

void ThreadDir::StartReadAhead(int start, const FileIdentity& startIdentity) {
  // A test's folders may not be the system's; no helper goes where it might
  // hang (WalkPlan::ReadsAheadOn); and a worker without a thread of its own
  // gets none for its helpers either.
  if (alone_ || Folders != &SystemFolders() ||
      !WalkPlan::ReadsAheadOnFolder(start, startIdentity.Device)) {
    return;
  }
  // No thread or no descriptors to spare: the search goes on without the
  // helper, as fast as before. The look-ahead reads ahead only while the
  // read-ahead finds the files cached, and helps it end the sooner on a
  // cached tree.
  std::uint64_t descriptors = DescriptorsForHelpers();
  const ReadAheadLimits readAhead;
  const auto sightings = std::make_shared<CacheSightings>();
  try {
    // No warmer: no read-ahead.
    if (Warmer && descriptors >= readAhead.MaxDescriptors()) {
      if (plan_->OpensFiles()) {
        filesAhead_ = std::make_unique<FileReadAhead>(*plan_, Warmer, StopRequested, QuitRequested,
                                                      readAhead, sightings);
      } else {
        foldersAhead_ =
            std::make_unique<FolderReadAhead>(*plan_, StopRequested, QuitRequested, readAhead);
      }
      descriptors -= readAhead.MaxDescriptors();
    }
  } catch (const std::system_error&) {
  }
  try {
    MatchLookAhead::Limits limits;
    limits.Helpers = LookAheadHelpers;
    if (AheadSearcher && plan_->OpensFiles() && LookAheadHelpers > 0 &&
        descriptors >= limits.MaxDescriptors()) {
      matchesAhead_ = std::make_unique<MatchLookAhead>(*plan_, startIdentity, SearchText, Matching,
                                                       AheadSearcher, StopRequested, QuitRequested,
                                                       limits, filesAhead_ ? sightings : nullptr);
    }
  } catch (const std::system_error&) {
  }
}

void ThreadDir::ReportOpenFailure(const std::string& path, int errorNumber) {
  passedOver_.Add(PassedOver::Unreadable);
  // A front end that cannot take the report fails the run as any other
  // failure of the walk does.
  try {
    handOver_.Run([&] { OwnerWindow->ReportOpenFailure(path, errorNumber); });
  } catch (const Exception& failure) {
    ShowFailure(failure.what());
  }
}

void ThreadDir::ReportReadFailure(const std::string& path, int errorNumber) {
  passedOver_.Add(PassedOver::Unreadable);
  try {
    handOver_.Run([&] { OwnerWindow->ReportReadFailure(path, errorNumber); });
  } catch (const Exception& failure) {
    ShowFailure(failure.what());
  }
}

}  // namespace quarrix
