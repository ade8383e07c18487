// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// FolderStack: the folders from a walk's start down to the folder it is in,
// each opened relative to its parent (walk.h decides which, by the walk
// plan). No path handed to the system is ever longer than one name, however
// deep the tree.
//
// Descriptors stay few whatever the depth. A folder gives its descriptor up
// once its last subfolder is entered, and beyond a bound the shallowest one
// still held goes too: kMaxOpen, or fewer when the descriptor limit the
// start finds leaves less room, down to the current folder alone, so that a
// tight limit costs reopens and never a folder. When the walk comes back to a folder without a
// descriptor, the folder is reopened from below, through "..", from the
// last folder left (one step per level, whatever the depth); should that
// lead elsewhere (the folder left was moved away), name by name from the
// deepest folder above that still has its descriptor, or from the start's
// path. Either way it must be the very folder recorded when it was entered
// (device and inode), or it counts as gone.
//
// Belongs to one thread.
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

#include "engine/file_identity.h"
#include "engine/unique_fd.h"
#include "engine/walk/file_open.h"
#include "engine/walk/folder_source.h"

namespace quarrix {

class FolderStack {
 public:
  // Descriptors of stacked folders held at most, besides the one last left.
  static constexpr std::size_t kMaxOpen = 16;
  // Descriptors a walk needs besides its stacked folders: the one last
  // left, two while a folder is opened or reopened, those of a file being
  // opened (file_open.h), and one the system library may open for a moment
  // (the mount table, the time zone).
  static constexpr std::size_t kBesidesStack = 1 + 2 + kDescriptorsPerFileOpen + 1;

  explicit FolderStack(FolderSource& source) : source_(source) {}

  // Opens the walk's start by its path, a link included, and makes it the
  // current folder; sizes the stack by the descriptors the process may
  // still open. False, with errno set, when it does not open.
  bool OpenStart(const std::string& path);

  // Makes the current folder's subfolder `name`, opened relative to it
  // (`identity` is that of `fd`), the current folder. lastOfParent: no other
  // subfolder of the current folder comes after this one, so the current
  // folder's descriptor is not needed again.
  void Enter(std::string name, const FileIdentity& identity, UniqueFd fd, bool lastOfParent);

  // Makes the parent of the current folder current again.
  void Leave();

  // The current folder's descriptor, reopened when it was given up; -1 with
  // errno set when the folder cannot be reached again (ENOENT when some
  // other folder is found in its place).
  int Descriptor();

  FolderSource& Source() const { return source_; }

  // The current folder's device and inode, as recorded when it was entered.
  const FileIdentity& Identity() const { return levels_.back().identity; }

 private:
  struct Level {
    std::string name;  // in its parent; the start's path for the start
    FileIdentity identity;
    UniqueFd fd;
  };

  void Push(std::string name, FileIdentity identity, UniqueFd fd);
  int ReopenFromBelow();
  int ReopenFromAbove();
  void GiveUpOneDescriptor();

  FolderSource& source_;
  std::vector<Level> levels_;
  std::size_t maxOpen_ = kMaxOpen;
  std::size_t openCount_ = 0;  // levels_ holding a descriptor
  // The last folder left while its parent held no descriptor, and its index
  // in levels_ when it was stacked: the way back up to the parent.
  UniqueFd below_;
  std::size_t belowIndex_ = 0;
};

}  // namespace quarrix
