/*
 * Keeps the chain of folders from the start down to the current one, each with its identity and,
 * while kMaxOpen allows, an open descriptor. OpenStart comes first, then Enter and Leave move down
 * and up. A level whose descriptor was given up is reopened by Descriptor, climbing ".." from a
 * deeper folder kept in below_. Enter opens through the current level's descriptor, so that must
 * be open by then.
 */
#include "engine/folder_stack.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "engine/pseudo_file_system.h"

namespace quarrix {
namespace {

bool IdentityOf(int fd, FileIdentity& identity) {
  struct stat status {};
  if (fstat(fd, &status) != 0) return false;
  identity = {status.st_dev, status.st_ino};
  return true;
}

// "../../..": up `levels` folders, in steps short enough for any path limit.
constexpr std::size_t kLevelsPerStep = 1000;

std::string UpPath(std::size_t levels) {
  std::string path;
  for (std::size_t i = 0; i < levels; ++i) path += i == 0 ? ".." : "/..";
  return path;
}

}  // namespace

bool FolderStack::OpenStart(const std::string& path) {
  UniqueFd fd(OpenNamedFolder(source_, path));
  FileIdentity identity;
  if (!fd.IsOpen() || !IdentityOf(fd.Get(), identity)) return false;
  Push(identity, std::move(fd));
  return true;
}

FolderStack::Entry FolderStack::Enter(const char* name, bool lastOfParent) {
  Level& parent = levels_.back();
  UniqueFd fd(OpenSubfolder(source_, parent.fd.Get(), name));
  FileIdentity identity;
  if (!fd.IsOpen() || !IdentityOf(fd.Get(), identity)) return Entry::Failed;
  // On the parent's own file system there is nothing to ask.
  if (identity.Device != parent.identity.Device && IsPseudoFileSystem(fd.Get(), identity.Device)) {
    return Entry::Refused;
  }
  // Done only once the subfolder is known to be enterable, so a failed or refused one leaves the
  // parent open.
  if (lastOfParent) {
    parent.fd.Reset();
    --openCount_;
  }
  below_.Reset();
  Push(identity, std::move(fd));
  return Entry::Entered;
}

void FolderStack::Push(FileIdentity identity, UniqueFd fd) {
  levels_.push_back({identity, std::move(fd)});
  if (++openCount_ > kMaxOpen) GiveUpOneDescriptor();
}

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
  // Moved out before the pop, so the descriptor outlives its level and can be kept below.
  Level left = std::move(levels_.back());
  levels_.pop_back();
  if (left.fd.IsOpen()) --openCount_;
  if (levels_.empty() || levels_.back().fd.IsOpen()) {
    below_.Reset();
  } else if (left.fd.IsOpen()) {
    // Kept in place of a deeper one, which is farther from every folder
    // still to come back to.
    below_ = std::move(left.fd);
    belowIndex_ = levels_.size();
  }
}

int FolderStack::Descriptor() {
  Level& current = levels_.back();
  if (current.fd.IsOpen()) return current.fd.Get();
  const int fd = ReopenFromBelow();
  if (fd < 0) return -1;
  current.fd.Reset(fd);
  below_.Reset();
  if (++openCount_ > kMaxOpen) GiveUpOneDescriptor();
  return fd;
}

int FolderStack::ReopenFromBelow() {
  if (!below_.IsOpen()) {
    errno = ENOENT;
    return -1;
  }
  // With below_ from index 5 and the current folder at index 3, this is 2, so "../.." is opened.
  std::size_t levels = belowIndex_ - (levels_.size() - 1);
  UniqueFd fd;
  int from = below_.Get();
  while (levels > 0) {
    const std::size_t step = std::min(levels, kLevelsPerStep);
    // Open runs before Reset closes the previous step's descriptor, which from may still refer to.
    fd.Reset(source_.Open(from, UpPath(step).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.IsOpen()) return -1;
    from = fd.Get();
    levels -= step;
  }
  FileIdentity identity;
  if (!IdentityOf(fd.Get(), identity)) return -1;
  // A folder moved meanwhile has another parent, so ".." may lead elsewhere; only the recorded
  // device and inode are accepted.
  if (!(identity == levels_.back().identity)) {
    errno = ENOENT;
    return -1;
  }
  return fd.Release();
}

}  // namespace quarrix
