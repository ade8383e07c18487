// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/folder_maker.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace quarrix::testing {
namespace {

// Each FolderMaker owns the descriptor of one open folder, and mkdirat and openat resolve names
// from it, so no path grows with depth. Make creates a subfolder and goes on through Open, which
// wraps the new descriptor in a FolderMaker of its own; the parent may then be dropped. The
// private constructor checks the descriptor for both ways in.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

[[noreturn]] void Fail(const char* what, const std::string& name) {
  throw std::runtime_error(std::string(what) + " " + name + ": " + std::strerror(errno));
}

}  // namespace

FolderMaker::FolderMaker(const std::string& path)
    : FolderMaker(UniqueFd(open(path.c_str(), kFolderFlags)), path) {}

FolderMaker::FolderMaker(UniqueFd fd, const std::string& name) : fd_(std::move(fd)) {
  if (!fd_.IsOpen()) Fail("cannot open", name);
}

FolderMaker FolderMaker::Make(const std::string& name) const {
  // A name that already exists is refused here; Open is for those.
  if (mkdirat(fd_.Get(), name.c_str(), 0755) != 0) Fail("cannot create", name);
  return Open(name);
}

FolderMaker FolderMaker::Open(const std::string& name) const {
  return FolderMaker(UniqueFd(openat(fd_.Get(), name.c_str(), kFolderFlags)), name);
}

void FolderMaker::File(const std::string& name, const std::string& contents) const {
  const UniqueFd file(
      openat(fd_.Get(), name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  // One write must take everything: a short count is a failure, while empty contents match a count
  // of 0.
  if (!file.IsOpen() || write(file.Get(), contents.data(), contents.size()) !=
                            static_cast<ssize_t>(contents.size())) {
    Fail("cannot write", name);
  }
}

std::vector<std::string> FolderMaker::SubfoldersInReadOrder() const {
  std::vector<std::string> names;
  // Opening "." gives the stream its own descriptor and read position, so closedir leaves fd_ open
  // and each call reads from the start.
  DIR* stream = fdopendir(openat(fd_.Get(), ".", kFolderFlags));
  if (stream == nullptr) Fail("cannot read", ".");
  while (const dirent* entry = readdir(stream)) {
    if (entry->d_type == DT_DIR && entry->d_name[0] != '.') names.emplace_back(entry->d_name);
  }
  closedir(stream);
  return names;
}

}  // namespace quarrix::testing
