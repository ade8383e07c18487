// SPDX-License-Identifier: GPL-3.0-or-later
// The walk: pre-order, depth-first, subfolders in the order the file system
// yields them. A stop request is noticed on entry to each folder only.
//
// Each folder is read in one go, listed, and its subfolders are then visited
// from what was read, each opened relative to its parent (folder_stack.h):
// the walk holds a few descriptors whatever the depth, hands the system no
// path longer than one name, and does not enter a folder swapped for a link.
// It keeps its own stack of the folders under way instead of recursing, so
// that no depth of tree can exhaust the thread's stack.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/exception.h"
#include "engine/folder_stack.h"
#include "engine/path_parts.h"
#include "engine/read_ahead.h"
#include "engine/subfolders.h"
#include "engine/thread_dir.h"
#include "engine/unique_fd.h"

namespace quarrix {
namespace {

// A folder under way: the subfolders read from it, and the next to visit.
struct Level {
  std::vector<std::string> subfolders;
  std::size_t next = 0;
  std::size_t directoryLength = 0;  // of its folder part, at the front of the walk's
};

}  // namespace

void ThreadDir::ScanDirectory(std::string spec) {
  // A quit request counts here too, so that a window closed between its
  // wake and the run's start is not kept waiting for a whole walk.
  if (StopRequested || QuitRequested) return;
  const std::string nameMask = NamePart(spec);
  std::string directory = DirectoryPart(spec);
  // A NUL would cut the folder's path short and open some other folder.
  if (directory.find('\0') != std::string::npos) return;

  FolderStack folders(*Folders);
  if (!folders.OpenStart(FolderPath(directory))) {
    const int error = errno;
    ReportOpenFailure(FolderPath(directory), error);
    return;
  }
  StartReadAhead(directory, nameMask);
  // Where the walk is, for the read-ahead (read_ahead.h).
  std::vector<std::uint32_t> position;
  std::vector<Level> levels;
  levels.push_back(
      {VisitFolder(folders.Descriptor(), directory, nameMask, position, false), 0, directory.size()});
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next == level.subfolders.size()) {
      levels.pop_back();
      if (!position.empty()) position.pop_back();
      folders.Leave();
      if (!levels.empty()) directory.resize(levels.back().directoryLength);
      continue;
    }
    const std::string& name = level.subfolders[level.next++];
    try {
      StatusText = "Scanning directory " + directory + name;
      ShowStatus();
    } catch (const Exception& failure) {
      // The folder whose visit failed goes no further; the folders above it
      // carry on as after a stop.
      level.next = level.subfolders.size();
      ShowFailure(failure.what());
      continue;
    }
    if (StopRequested || QuitRequested) continue;

    if (folders.Descriptor() < 0) {  // gone since it was read: so are its subfolders
      const int error = errno;
      ReportOpenFailure(FolderPath(directory), error);
      level.next = level.subfolders.size();
      continue;
    }
    position.push_back(static_cast<std::uint32_t>(level.next - 1));
    bool entriesRead = false;
    const FolderStack::Entry entered = EnterSubfolder(
        folders, name, level.next == level.subfolders.size(), position, entriesRead);
    if (entered != FolderStack::Entry::Entered) {
      // No longer a folder (a link or a file swapped in since its parent was
      // read): passed over, as the enumeration would pass it over now.
      const int error = errno;
      position.pop_back();
      if (entered == FolderStack::Entry::Failed && error != ENOTDIR)
        ReportOpenFailure(directory + name, error);
      continue;
    }
    directory += name;
    directory += kPathSeparator;
    std::vector<std::string> subfolders = VisitFolder(folders.Descriptor(), directory, nameMask,
                                                      position, entriesRead);
    levels.push_back({std::move(subfolders), 0, directory.size()});
  }
}

FolderStack::Entry ThreadDir::EnterSubfolder(FolderStack& folders, const std::string& name,
                                             bool lastOfParent,
                                             const std::vector<std::uint32_t>& position,
                                             bool& entriesRead) {
  // A folder a reader read ahead was opened and read as the worker would
  // open and read it, a moment before.
  if (readAhead_) {
    FileIdentity identity;
    UniqueFd fd = readAhead_->TakeFolder(position, folders.Identity(), name, folderEntries_, identity);
    if (fd.IsOpen()) {
      const FolderStack::Entry entered = folders.Adopt(name, identity, std::move(fd), lastOfParent);
      entriesRead = entered == FolderStack::Entry::Entered;
      return entered;
    }
  }
  return folders.Enter(name.c_str(), lastOfParent);
}

std::vector<std::string> ThreadDir::VisitFolder(int folder, const std::string& directory,
                                                const std::string& nameMask,
                                                const std::vector<std::uint32_t>& position,
                                                bool entriesRead) {
  currentFolder_ = folder;
  if (readAhead_) readAhead_->FolderVisited(position);
  if (!entriesRead) folderEntries_.Read(*Folders, folder);
  ListDirectory(directory + nameMask);

  std::vector<std::string> subfolders;
  // Without a folder part a specification never leads into a subfolder.
  if (!SearchSubDirs || directory.empty()) return subfolders;
  AppendSubfolders(folderEntries_, folder, subfolders);
  return subfolders;
}

void ThreadDir::StartReadAhead(const std::string& directory, const std::string& nameMask) {
  // No warmer: no read-ahead. A test's folders may not be the system's.
  if (!Warmer || Folders != &SystemFolders()) return;
  ReadAheadPlan plan{directory, nameMask, SearchSubDirs, std::nullopt, !textSearch_};
  if (ExcludedFile) plan.ExcludedInode = ExcludedFile->Inode;
  try {
    readAhead_ = std::make_unique<ReadAhead>(std::move(plan), Warmer, StopRequested, QuitRequested);
  } catch (const std::system_error&) {
    // No thread to spare: the search goes on without it, as fast as before.
  }
}

void ThreadDir::ReportOpenFailure(const std::string& path, int errorNumber) {
  // A front end that cannot take the report fails the run as any other
  // failure of the walk does.
  try {
    handOver_.Run([&] { OwnerWindow->ReportOpenFailure(path, errorNumber); });
  } catch (const Exception& failure) {
    ShowFailure(failure.what());
  }
}

}  // namespace quarrix
