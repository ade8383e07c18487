#include "tests/support/temp_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace quarrix {

namespace {

[[noreturn]] void Fail(const char* what, const std::string& path) {
  throw std::runtime_error(std::string(what) + " " + path + ": " + std::strerror(errno));
}

// Best effort: a destructor must not throw, and a leftover folder under /tmp
// is better than a crashed test run.
void RemoveTree(const std::string& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) return;
  if (!S_ISDIR(status.st_mode)) {
    unlink(path.c_str());
    return;
  }
  chmod(path.c_str(), S_IRWXU);  // a test may have locked it
  std::vector<std::string> children;
  if (DIR* folder = opendir(path.c_str())) {
    while (const dirent* entry = readdir(folder)) {
      const std::string_view name(entry->d_name);
      if (name != "." && name != "..") children.emplace_back(path + "/" + entry->d_name);
    }
    closedir(folder);
  }
  for (const std::string& child : children) RemoveTree(child);
  rmdir(path.c_str());
}

}  // namespace

TempTree::TempTree() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = (base != nullptr && *base != '\0') ? base : "/tmp";
  while (pattern.size() > 1 && pattern.back() == '/') pattern.pop_back();
  pattern += "/quarrix-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) Fail("cannot create", pattern);
  root_ = pattern;
}

TempTree::~TempTree() { RemoveTree(root_); }

std::string TempTree::Path(std::string_view relPath) const {
  std::string path = root_;
  path += '/';
  path += relPath;
  return path;
}

void TempTree::MakeParents(std::string_view relPath) {
  for (std::size_t slash = relPath.find('/'); slash != std::string_view::npos;
       slash = relPath.find('/', slash + 1)) {
    const std::string parent = Path(relPath.substr(0, slash));
    if (mkdir(parent.c_str(), S_IRWXU) != 0 && errno != EEXIST) Fail("cannot create", parent);
  }
}

std::string TempTree::AddFile(std::string_view relPath, std::string_view contents) {
  MakeParents(relPath);
  const std::string path = Path(relPath);
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail("cannot create", path);
  while (!contents.empty()) {
    const ssize_t written = write(fd, contents.data(), contents.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      const int cause = errno;
      close(fd);
      errno = cause;
      Fail("cannot write", path);
    }
    contents.remove_prefix(static_cast<std::size_t>(written));
  }
  if (close(fd) != 0) Fail("cannot write", path);
  return path;
}

std::string TempTree::AddDir(std::string_view relPath) {
  MakeParents(relPath);
  const std::string path = Path(relPath);
  if (mkdir(path.c_str(), S_IRWXU) != 0 && errno != EEXIST) Fail("cannot create", path);
  return path;
}

std::string TempTree::AddSymlink(std::string_view relPath, std::string_view target) {
  MakeParents(relPath);
  const std::string path = Path(relPath);
  if (symlink(std::string(target).c_str(), path.c_str()) != 0) Fail("cannot create link", path);
  return path;
}

std::string TempTree::AddFifo(std::string_view relPath) {
  MakeParents(relPath);
  const std::string path = Path(relPath);
  if (mkfifo(path.c_str(), 0644) != 0) Fail("cannot create FIFO", path);
  return path;
}

void TempTree::SetModifiedTime(std::string_view relPath, std::time_t when) {
  const std::string path = Path(relPath);
  const timespec times[2] = {{when, 0}, {when, 0}};
  if (utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
    Fail("cannot set the time of", path);
  }
}

bool TempTree::MakeUnreadable(std::string_view relPath) {
  const std::string path = Path(relPath);
  if (chmod(path.c_str(), 0) != 0) Fail("cannot change permissions of", path);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;
  close(fd);
  return false;
}

}  // namespace quarrix
