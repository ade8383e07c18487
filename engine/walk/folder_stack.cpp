// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/walk/folder_stack.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

#include "engine/descriptor_budget.h"

namespace quarrix {
namespace {

// Whether a folder opened again is the one recorded; ENOENT when another
// stands in its place.
bool IsRecordedFolder(const UniqueFd& fd, const FileIdentity& recorded) {
  FileIdentity identity;
  if (!fd.IsOpen() || !IdentityOf(fd.Get(), identity)) return false;
  if (identity == recorded) return true;
  errno = ENOENT;
  return false;
}

// "../../..": up `levels` folders, in steps short enough for any path limit.
constexpr std::size_t kLevelsPerStep = 1000;

std::string UpPath(std::size_t levels) {
  std::string path;
  // Three levels give "../../.."; a full step of 1000 takes 2999 characters, below Linux's limit
  // of 4096 for a path.
  for (std::size_t i = 0; i < levels; ++i) path += i == 0 ? ".." : "/..";
  return path;
}

}  // namespace

bool FolderStack::OpenStart(const std::string& path) {
  const std::uint64_t spare = SpareDescriptors();
  // kBesidesStack comes to 7, so 9 spare descriptors allow 2 open levels, 23 or more allow 16, and
  // 8 or fewer leave 1. Comparing first also keeps the unsigned subtraction from wrapping.
  maxOpen_ =
      spare > kBesidesStack + 1 ? std::min<std::uint64_t>(spare - kBesidesStack, kMaxOpen) : 1;
  UniqueFd fd(OpenNamedFolder(source_, path));
  FileIdentity identity;
  if (!fd.IsOpen() || !IdentityOf(fd.Get(), identity)) return false;
  Push(path, identity, std::move(fd));
  return true;
}

void FolderStack::Enter(std::string name, const FileIdentity& identity, UniqueFd fd,
                        bool lastOfParent) {
  // This reference must not be used after Push, which may reallocate levels_.
  Level& parent = levels_.back();
  if (lastOfParent && parent.fd.IsOpen()) {
    parent.fd.Reset();
    --openCount_;
  }
  below_.Reset();
  Push(std::move(name), identity, std::move(fd));
}

void FolderStack::Push(std::string name, FileIdentity identity, UniqueFd fd) {
  levels_.push_back({std::move(name), identity, std::move(fd)});
  if (++openCount_ > maxOpen_) GiveUpOneDescriptor();
}

// The loop stops short of the last level, so the current folder keeps its descriptor even when
// maxOpen_ is 1.
void FolderStack::GiveUpOneDescriptor() {
  // The shallowest is the one the walk comes back to last.
  for (std::size_t i = 0; i + 1 < levels_.size(); ++i) {
    if (levels_[i].fd.IsOpen()) {
      levels_[i].fd.Reset();
      --openCount_;
      return;
    }
  }
}

void FolderStack::Leave() {
  Level left = std::move(levels_.back());
  levels_.pop_back();
  if (left.fd.IsOpen()) --openCount_;
  // With the parent still open, or no parent left, there is nothing to climb back to.
  if (levels_.empty() || levels_.back().fd.IsOpen()) {
    below_.Reset();
  } else if (left.fd.IsOpen()) {
    // Kept in place of a deeper one, which is farther from every folder
    // still to come back to.
    below_ = std::move(left.fd);
    // After the pop, the size equals the index the left folder had. When that folder held no
    // descriptor, below_ and its index stay as they were, and the climb simply gets longer.
    belowIndex_ = levels_.size();
  }
}

// Tries the way up first, then the way down by name. below_ is dropped only after a success, as
// the current folder then has its own descriptor to work from.
int FolderStack::Descriptor() {
  Level& current = levels_.back();
  if (current.fd.IsOpen()) return current.fd.Get();
  int fd = ReopenFromBelow();
  if (fd < 0) fd = ReopenFromAbove();
  if (fd < 0) return -1;
  current.fd.Reset(fd);
  below_.Reset();
  if (++openCount_ > maxOpen_) GiveUpOneDescriptor();
  return fd;
}

int FolderStack::ReopenFromBelow() {
  if (!below_.IsOpen()) {
    errno = ENOENT;
    return -1;
  }
  // With belowIndex_ 5 and the current folder at index 3, two levels are climbed.
  std::size_t levels = belowIndex_ - (levels_.size() - 1);
  UniqueFd fd;
  int from = below_.Get();
  while (levels > 0) {
    const std::size_t step = std::min(levels, kLevelsPerStep);
    // The open runs before Reset closes the old descriptor, so `from` is still valid while it is
    // used.
    fd.Reset(source_.Open(from, UpPath(step).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.IsOpen()) return -1;
    from = fd.Get();
    levels -= step;
  }
  return IsRecordedFolder(fd, levels_.back().identity) ? fd.Release() : -1;
}

int FolderStack::ReopenFromAbove() {
  const std::size_t wanted = levels_.size() - 1;
  // With levels 0 to 4 and only level 1 open, first goes from 4 to 2, and levels 2, 3 and 4 are
  // opened in turn. With none open above, it reaches 0 and the start's path is used.
  std::size_t first = wanted;  // the first level to open on the way down
  while (first > 0 && !levels_[first - 1].fd.IsOpen()) --first;
  UniqueFd fd;
  for (std::size_t i = first; i <= wanted; ++i) {
    const Level& level = levels_[i];
    if (i == 0) {
      fd.Reset(OpenNamedFolder(source_, level.name));
    } else {
      const int parent = i == first ? levels_[i - 1].fd.Get() : fd.Get();
      fd.Reset(OpenSubfolder(source_, parent, level.name.c_str()));
    }
    // Each level is checked before the next is opened from it, so a replaced folder midway ends
    // the descent.
    if (!IsRecordedFolder(fd, level.identity)) return -1;
  }
  return fd.Release();
}

}  // namespace quarrix
