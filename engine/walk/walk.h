// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Walk: the folders of one search in walk order (pre-order, depth-first,
// subfolders in the order the file system yields them), entered by the walk
// plan's rules (walk_plan.h). The worker follows it; the helpers ahead of it
// (look_ahead.h) read the same folders side by side, entering each by the
// same plan.
//
// Each folder's subfolders come from its entries, read once by the caller,
// and each is opened relative to its parent (folder_stack.h): the walk holds
// a few descriptors whatever the depth, hands the system no path longer than
// one name, and does not enter a folder swapped for a link. It keeps its own
// stack of the folders under way instead of recursing, so that no depth of
// tree can exhaust the thread's stack.
//
// A caller's loop:
//   if (!walk.Start()) ...;            // the start is the current folder
//   visit it (read its entries, walk.FindSubfolders(entries));
//   while (walk.NextSubfolder())       // the next one in walk order
//     if (walk.Enter() == Entering::Entered) visit it as above;
//
// Belongs to one thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/file_identity.h"
#include "engine/unique_fd.h"
#include "engine/walk/folder_entries.h"
#include "engine/walk/folder_source.h"
#include "engine/walk/folder_stack.h"
#include "engine/walk/walk_plan.h"

namespace quarrix {

// Where a folder comes in the walk: the index of each folder on the way down
// to it among its parent's subfolders, as the walk finds them; the start's
// is empty. Walk order is their order.
using WalkPosition = std::vector<std::uint32_t>;

class Walk {
 public:
  // Both must outlast the walk.
  Walk(const WalkPlan& plan, FolderSource& source) : plan_(plan), folders_(source) {}

  // Opens the start and makes it the current folder. False, with errno set,
  // when it does not open.
  bool Start();

  // The current folder's descriptor, reopened when it was given up; -1 with
  // errno set when it cannot be reached again.
  int Folder() { return folders_.Descriptor(); }
  // Its folder part, as the specification's: the start's followed by the
  // names on the way down, each with its "/".
  const std::string& Directory() const { return directory_; }
  // Its device and inode, as recorded when it was entered.
  const FileIdentity& Identity() const { return folders_.Identity(); }
  // Where it comes; between NextSubfolder and Enter, where the subfolder
  // moved on to comes.
  const WalkPosition& Position() const { return position_; }

  // Takes the current folder's subfolders to enter from its entries, which
  // the caller has read; once per folder, before the next NextSubfolder.
  // Given a tally, the folders passed over are counted in it.
  void FindSubfolders(const FolderEntries& entries, PassedOverTally* passed = nullptr);
  // The same, with the subfolders found by whoever read the folder for the
  // walk (the look-ahead), by the same rules.
  void TakeSubfolders(std::vector<std::string> names);

  // Moves on to the next subfolder in walk order, leaving the folders that
  // are done: its name, or null at the walk's end.
  const std::string* NextSubfolder();
  // Passes over the current folder's subfolders not yet moved on to.
  void PassOverRest();

  // Enters the subfolder moved on to, which becomes the current folder.
  // Otherwise the current folder stays (errno says why, where the plan says
  // so), and on ParentGone so do the rest of its subfolders.
  Entering Enter();

 private:
  struct Level {
    std::vector<std::string> subfolders;
    std::size_t next = 0;
    std::size_t directoryLength = 0;  // of its folder part, at the front of directory_
  };

  const WalkPlan& plan_;
  FolderStack folders_;
  std::vector<Level> levels_;
  std::string directory_;
  WalkPosition position_;
};

}  // namespace quarrix
