// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/walk/walk.h"

#include <utility>

#include "engine/path_parts.h"

namespace quarrix {

bool Walk::Start() {
  if (!folders_.OpenStart(plan_.StartPath())) return false;
  directory_ = plan_.Directory();
  levels_.assign(1, Level{{}, 0, directory_.size()});
  position_.clear();
  return true;
}

void Walk::FindSubfolders(const FolderEntries& entries, PassedOverTally* passed) {
  plan_.AppendSubfolders(entries, folders_.Descriptor(), levels_.back().subfolders, passed);
}

// Fills the current level in place of FindSubfolders. The level's next index is not reset, so this
// belongs before the first NextSubfolder in that folder.
void Walk::TakeSubfolders(std::vector<std::string> names) {
  levels_.back().subfolders = std::move(names);
}

// Climbs out of each exhausted folder until one has a name left; null means the start itself is
// finished. levels_ and folders_ are popped together to stay in step. The pointer returned leads
// into the level's list and ends with it.
const std::string* Walk::NextSubfolder() {
  while (!levels_.empty()) {
    Level& level = levels_.back();
    if (level.next < level.subfolders.size()) {
      position_.push_back(static_cast<std::uint32_t>(level.next));
      return &level.subfolders[level.next++];
    }
    levels_.pop_back();
    if (!position_.empty()) position_.pop_back();
    folders_.Leave();
    // Cuts off the name and separator that Enter appended, back to the length recorded for the
    // parent.
    if (!levels_.empty()) directory_.resize(levels_.back().directoryLength);
  }
  return nullptr;
}

void Walk::PassOverRest() { levels_.back().next = levels_.back().subfolders.size(); }

Entering Walk::Enter() {
  Level& level = levels_.back();
  // NextSubfolder has already moved next on, so the folder to enter is the one before it; Enter
  // may only follow a name it returned.
  const std::string& name = level.subfolders[level.next - 1];
  const bool lastOfParent = level.next == level.subfolders.size();
  const int parent = folders_.Descriptor();
  Entering entering = Entering::ParentGone;
  UniqueFd fd;
  FileIdentity identity;
  if (parent >= 0) {
    entering = plan_.OpenSubfolderToEnter(folders_.Source(), parent, Identity(), name.c_str(), fd,
                                          identity);
  } else {
    PassOverRest();  // gone since it was read: so are its subfolders
  }
  if (entering != Entering::Entered) {
    // Takes back the index NextSubfolder pushed; for an entered folder it stays until that folder
    // is exhausted.
    position_.pop_back();
    return entering;
  }
  directory_ += name;
  directory_ += kPathSeparator;
  folders_.Enter(name, identity, std::move(fd), lastOfParent);
  // Comes last because it may move levels_, which would invalidate `level`.
  levels_.push_back({{}, 0, directory_.size()});
  return entering;
}

}  // namespace quarrix
