// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/walk/walk_plan.h"

#include <dirent.h>
#include <sys/stat.h>

#include <utility>

#include "engine/path_parts.h"
#include "engine/walk/pseudo_file_system.h"
#include "engine/walk/wildcard_mask.h"

namespace quarrix {
namespace {

bool IdentityOf(int fd, FileIdentity& identity) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return false;
  identity = {status.st_dev, status.st_ino};
  return true;
}

}  // namespace

bool WalkPlan::IsSubfolderToEnter(int folder, const FolderEntry& entry) const {
  const std::string_view name = entry.Name;
  if (name.empty() || name == "." || name == "..") return false;
  if (name.front() == '.' && !options_.HiddenFolders) return false;
  for (const std::string& mask : options_.SkipFolders) {
    if (MatchesMask(name, mask)) return false;
  }
  if (entry.Type == DT_DIR) return true;
  // A link to a folder shows as a system folder, which the walk never
  // follows: that also keeps it out of link loops.
  if (entry.Type != DT_UNKNOWN) return false;
  struct stat own {};
  return ::fstatat(folder, name.data(), &own, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(own.st_mode);
}

WalkPlan::WalkPlan(std::string directory, std::string nameMask, bool subfolders, bool opensFiles,
                   std::optional<FileIdentity> excludedFile, WalkOptions options)
    : directory_(std::move(directory)),
      nameMask_(std::move(nameMask)),
      subfolders_(subfolders),
      opensFiles_(opensFiles),
      excludedFile_(excludedFile),
      options_(std::move(options)) {}

void WalkPlan::AppendSubfolders(const FolderEntries& entries, int folder,
                                std::vector<std::string>& names) const {
  if (!EntersSubfolders()) return;
  FolderEntry entry;
  for (std::size_t position = 0; entries.Next(position, entry);) {
    if (IsSubfolderToEnter(folder, entry)) names.emplace_back(entry.Name);
  }
}

std::string WalkPlan::StartPath() const { return FolderPath(directory_); }

Entering WalkPlan::OpenSubfolderToEnter(FolderSource& source, int parent,
                                        const FileIdentity& parentIdentity, const char* name,
                                        UniqueFd& fd, FileIdentity& identity) const {
  fd.Reset(OpenSubfolder(source, parent, name));
  if (!fd.IsOpen() || !IdentityOf(fd.Get(), identity)) return Entering::Failed;
  if (!MayEnter(parentIdentity, fd.Get(), identity)) {
    fd.Reset();
    return Entering::Refused;
  }
  return Entering::Entered;
}

bool WalkPlan::MayEnter(const FileIdentity& parentIdentity, int folder,
                        const FileIdentity& identity) const {
  return identity.Device == parentIdentity.Device || !IsPseudoFileSystem(folder, identity.Device);
}

bool WalkPlan::IsVisited(const TSearchRec& entry) const {
  if ((entry.Attr & faAnyFile) == 0 || entry.Name == "." || entry.Name == "..") return false;
  if (!HasSizeRange()) return true;
  // A size range is about files: folders, devices and the like have no
  // size worth comparing.
  return entry.Regular && (!options_.MinSize || entry.Size >= *options_.MinSize) &&
         (!options_.MaxSize || entry.Size <= *options_.MaxSize);
}

bool WalkPlan::IsExcludedEntry(int folder, const TSearchRec& entry) const {
  if (!excludedFile_ || entry.Inode != excludedFile_->Inode) return false;
  struct stat status {};
  return ::fstatat(folder, entry.Name.c_str(), &status, 0) == 0 &&
         FileIdentity{status.st_dev, status.st_ino} == *excludedFile_;
}

}  // namespace quarrix
