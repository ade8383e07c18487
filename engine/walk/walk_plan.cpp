// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/walk/walk_plan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <iterator>
#include <utility>

#include "engine/path_parts.h"
#include "engine/walk/file_system_type.h"
#include "engine/walk/pseudo_file_system.h"
#include "engine/walk/wildcard_mask.h"

namespace quarrix {
namespace {

// The local disk file systems by the mount table's name and by statfs's
// magic number (ext2, ext3 and ext4 share one, as vfat and msdos do).
struct LocalDiskFileSystem {
  std::string_view name;
  std::uint32_t magic;
};
constexpr LocalDiskFileSystem kLocalDiskFileSystems[] = {
    {"ext2", 0xef53},         {"ext3", 0xef53},      {"ext4", 0xef53},
    {"xfs", 0x58465342},      {"btrfs", 0x9123683e}, {"f2fs", 0xf2f52010},
    {"tmpfs", kTmpfsMagic},   {"ramfs", 0x858458f6}, {"overlay", 0x794c7630},
    {"jfs", 0x3153464a},      {"nilfs2", 0x3434},    {"reiserfs", 0x52654973},
    {"bcachefs", 0xca451a4e}, {"zfs", 0x2fc12fc1},   {"vfat", 0x4d44},
    {"msdos", 0x4d44},        {"exfat", 0x2011bab0}, {"ntfs3", 0x7366746e},
    {"hfsplus", 0x482b},      {"iso9660", 0x9660},   {"udf", 0x15013346},
    {"squashfs", 0x73717368}, {"erofs", 0xe0f5e1e2},
};

bool MatchesAnyMask(std::string_view name, const std::vector<std::string>& masks) {
  return std::any_of(masks.begin(), masks.end(),
                     [&](const std::string& mask) { return MatchesMask(name, mask); });
}

// Whether the entry of the open folder `folder` is a link whose target is a
// folder, as far as the system knows without waiting: an automount point is
// not triggered, a network file system not asked afresh.
bool IsLinkToFolder(int folder, const FolderEntry& entry) {
  if (entry.Type != DT_LNK && entry.Type != DT_UNKNOWN) return false;
  struct statx status {};
  if (entry.Type == DT_UNKNOWN &&
      (::statx(folder, entry.Name.data(), AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC, STATX_TYPE,
               &status) != 0 ||
       !S_ISLNK(status.stx_mode))) {
    return false;
  }
  return ::statx(folder, entry.Name.data(), AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC, STATX_TYPE,
                 &status) == 0 &&
         S_ISDIR(status.stx_mode);
}

}  // namespace

bool WalkPlan::IsSubfolderToEnter(int folder, const FolderEntry& entry,
                                  PassedOverTally* passed) const {
  const std::string_view name = entry.Name;
  if (name.empty() || name == "." || name == "..") return false;
  std::optional<PassedOver> leftOut;
  if (name.front() == '.' && !options_.HiddenFolders) {
    leftOut = PassedOver::HiddenFolder;
  } else if (MatchesAnyMask(name, options_.SkipFolders)) {
    leftOut = PassedOver::SkippedFolder;
  }
  // With nothing to count, what is left out by its name costs no call.
  if (leftOut && passed == nullptr) return false;
  bool isFolder = entry.Type == DT_DIR;
  if (entry.Type == DT_UNKNOWN) {
    struct stat own {};
    isFolder =
        ::fstatat(folder, name.data(), &own, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(own.st_mode);
  }
  if (isFolder && !leftOut) return true;
  // A link to a folder shows as a system folder, which the walk never
  // follows: that also keeps it out of link loops.
  if (passed != nullptr && (isFolder || IsLinkToFolder(folder, entry))) {
    passed->Add(leftOut.value_or(PassedOver::FolderLink));
  }
  return false;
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
                                std::vector<std::string>& names, PassedOverTally* passed,
                                std::vector<std::uint64_t>* inodes) const {
  if (!EntersSubfolders()) return;
  FolderEntry entry;
  for (std::size_t position = 0; entries.Next(position, entry);) {
    if (!IsSubfolderToEnter(folder, entry, passed)) continue;
    names.emplace_back(entry.Name);
    if (inodes) inodes->push_back(entry.Inode);
  }
}

std::string WalkPlan::StartPath() const { return FolderPath(directory_); }

Entering WalkPlan::OpenSubfolderToEnter(FolderSource& source, int parent,
                                        const FileIdentity& parentIdentity, const char* name,
                                        UniqueFd& fd, FileIdentity& identity) const {
  fd.Reset(OpenSubfolder(source, parent, name));
  if (!fd.IsOpen() || !IdentityOf(fd.Get(), identity)) return Entering::Failed;
  if (!MayEnter(parentIdentity, fd.Get(), identity)) {
    // Closes the refused folder, so the caller is not left holding it.
    fd.Reset();
    return Entering::Refused;
  }
  return Entering::Entered;
}

bool WalkPlan::MayEnter(const FileIdentity& parentIdentity, int folder,
                        const FileIdentity& identity) const {
  if (identity.Device == parentIdentity.Device) return true;
  return !options_.OneFileSystem && !IsPseudoFileSystem(folder, identity.Device);
}

Visit WalkPlan::Visiting(const TSearchRec& entry) const {
  if (entry.Name == "." || entry.Name == "..") return Visit::DotEntry;
  if ((!options_.IncludeNames.empty() && !MatchesAnyMask(entry.Name, options_.IncludeNames)) ||
      MatchesAnyMask(entry.Name, options_.ExcludeNames)) {
    return Visit::NameLeftOut;
  }
  if (!HasSizeRange()) return Visit::Visited;
  // A size range is about files: folders, devices and the like have no
  // size worth comparing.
  const bool within = entry.Regular && (!options_.MinSize || entry.Size >= *options_.MinSize) &&
                      (!options_.MaxSize || entry.Size <= *options_.MaxSize);
  return within ? Visit::Visited : Visit::OutsideSizeRange;
}

bool WalkPlan::IsExcludedEntry(int folder, const TSearchRec& entry) const {
  if (!excludedFile_ || entry.Inode != excludedFile_->Inode) return false;
  struct stat status {};
  return ::fstatat(folder, entry.Name.data(), &status, 0) == 0 &&
         FileIdentity{status.st_dev, status.st_ino} == *excludedFile_;
}

bool WalkPlan::ReadsAheadOn(std::string_view fileSystemType) {
  return std::any_of(
      std::begin(kLocalDiskFileSystems), std::end(kLocalDiskFileSystems),
      [&](const LocalDiskFileSystem& local) { return local.name == fileSystemType; });
}

bool WalkPlan::ReadsAheadOnFolder(int folder, dev_t device) {
  const std::optional<std::uint32_t> magic = FileSystemMagicOf(folder);
  if (!magic || (*magic == kTmpfsMagic && IsDeviceTmpfs(device))) return false;
  return std::any_of(std::begin(kLocalDiskFileSystems), std::end(kLocalDiskFileSystems),
                     [&](const LocalDiskFileSystem& local) { return local.magic == *magic; });
}

bool WalkPlan::ReadsAheadInto(int parent, const FileIdentity& parentIdentity, const char* name) {
  // Whatever the system holds already: a mount point's status is not asked
  // of the file system mounted there, which may hang.
  struct statx status {};
  if (::statx(parent, name, AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC | AT_NO_AUTOMOUNT, STATX_TYPE,
              &status) != 0) {
    return false;
  }
  const dev_t device = makedev(status.stx_dev_major, status.stx_dev_minor);
  if (device == parentIdentity.Device) return true;
  const std::optional<std::string> type = MountedFileSystemTypeOf(device);
  return type && ReadsAheadOn(*type);
}

}  // namespace quarrix
