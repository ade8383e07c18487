// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/temp_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace quarrix {

namespace {

// Creates a uniquely named root folder, adds entries below it by relative path and removes the
// tree at the end. The Add methods let MakeParents create missing folders, then make the entry and
// return its full path. Fail reads errno, so code that cleans up before calling it must keep
// errno. Removal ignores errors instead: RemoveTree walks with one descriptor and lets ClearFolder
// empty the folder it stands in.
[[noreturn]] void Fail(const char* what, const std::string& path) {
  throw std::runtime_error(std::string(what) + " " + path + ": " + std::strerror(errno));
}

bool IsFolderEntry(int folder, const dirent& entry) {
  // Some file systems leave the type unknown; then the entry itself is examined, so a link to a
  // folder counts as no folder, as does an entry that cannot be examined.
  if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_DIR;
  struct stat status {};
  return fstatat(folder, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISDIR(status.st_mode);
}

// Removes what it can of the open folder's entries; returns a subfolder that
// is not empty yet and was not tried before (one tried could not be emptied).
std::optional<std::string> ClearFolder(int folder, const std::set<std::string>& tried) {
  // A second descriptor, because closedir closes the one its stream took over and the caller still
  // needs folder.
  const int reading = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* stream = reading < 0 ? nullptr : fdopendir(reading);
  if (stream == nullptr) {
    if (reading >= 0) close(reading);
    return std::nullopt;
  }
  std::vector<std::pair<std::string, bool>> entries;  // read first: removing moves entries
  while (const dirent* entry = readdir(stream)) {
    const std::string_view name(entry->d_name);
    if (name != "." && name != "..")
      entries.emplace_back(entry->d_name, IsFolderEntry(folder, *entry));
  }
  closedir(stream);
  std::optional<std::string> busy;
  for (const auto& [name, isFolder] : entries) {
    if (!isFolder) {
      unlinkat(folder, name.c_str(), 0);
      continue;
    }
    fchmodat(folder, name.c_str(), S_IRWXU, 0);  // a test may have locked it
    // Only a folder that still has entries is worth descending into; the first such name is kept
    // while the loop goes on removing the others. Either errno value may mean "not empty".
    if (unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0 &&
        (errno == ENOTEMPTY || errno == EEXIST) && tried.count(name) == 0 && !busy) {
      busy = name;
    }
  }
  return busy;
}

// Best effort: a destructor must not throw, and a leftover folder under /tmp
// is better than a crashed test run. Holds one descriptor and opens by name,
// so that trees deeper than any path go too; never follows a link.
void RemoveTree(const std::string& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) return;
  if (!S_ISDIR(status.st_mode)) {
    unlink(path.c_str());
    return;
  }
  chmod(path.c_str(), S_IRWXU);
  int folder = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  std::vector<std::set<std::string>> tried(1);  // per folder on the way down
  while (folder >= 0) {
    // For root/a/b/f the loop goes down from root to a to b, where f is unlinked; back in a it
    // removes b, back in root it removes a, and then it ends.
    if (const std::optional<std::string> busy = ClearFolder(folder, tried.back())) {
      const int child =
          openat(folder, busy->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      // Marked even when the open fails; otherwise ClearFolder would return the same name forever.
      tried.back().insert(*busy);
      if (child < 0) continue;
      close(folder);
      folder = child;
      tried.emplace_back();
      continue;
    }
    if (tried.size() == 1) break;
    // Up again: the folder just emptied goes on its parent's next turn.
    const int parent = openat(folder, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(folder);
    // If the parent did not open this is -1, which ends the loop.
    folder = parent;
    tried.pop_back();
  }
  if (folder >= 0) close(folder);
  rmdir(path.c_str());
}

}  // namespace

TempTree::TempTree(const std::string& base) {
  const char* temporary = std::getenv("TMPDIR");
  // The first of base, a non-empty TMPDIR and /tmp is used. Trailing slashes then go, so "/tmp//"
  // becomes "/tmp", but a lone "/" stays.
  std::string pattern = !base.empty()                                  ? base
                        : (temporary != nullptr && *temporary != '\0') ? temporary
                                                                       : "/tmp";
  while (pattern.size() > 1 && pattern.back() == '/') pattern.pop_back();
  pattern += "/quarrix-test-XXXXXX";
  // mkdtemp writes the chosen name over the six X in place, so pattern then holds the real path.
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
    // For "a/b/c.txt" this makes a, then a/b; the last part is left to the caller. EEXIST passes,
    // so that entries can share folders.
    const std::string parent = Path(relPath.substr(0, slash));
    if (mkdir(parent.c_str(), S_IRWXU) != 0 && errno != EEXIST) Fail("cannot create", parent);
  }
}

std::string TempTree::AddFile(std::string_view relPath, std::string_view contents) {
  MakeParents(relPath);
  const std::string path = Path(relPath);
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail("cannot create", path);
  // write may take only part, so what it took is cut off the front and the rest is tried again.
  while (!contents.empty()) {
    const ssize_t written = write(fd, contents.data(), contents.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      // close may change errno, which Fail puts into the message.
      const int cause = errno;
      close(fd);
      errno = cause;
      Fail("cannot write", path);
    }
    contents.remove_prefix(static_cast<std::size_t>(written));
  }
  // Some file systems report a failed write only on close.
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
  // The view may lack a closing NUL, hence the copy. The target need not exist.
  if (symlink(std::string(target).c_str(), path.c_str()) != 0) Fail("cannot create link", path);
  return path;
}

std::string TempTree::AddFifo(std::string_view relPath) {
  MakeParents(relPath);
  const std::string path = Path(relPath);
  if (mkfifo(path.c_str(), 0644) != 0) Fail("cannot create FIFO", path);
  return path;
}

std::string TempTree::AddCharDevice(std::string_view relPath, unsigned major, unsigned minor) {
  MakeParents(relPath);
  const std::string path = Path(relPath);
  if (mknod(path.c_str(), S_IFCHR | 0666, makedev(major, minor)) != 0)
    Fail("cannot create device", path);
  return path;
}

std::string TempTree::AddSocket(std::string_view relPath) {
  MakeParents(relPath);
  const std::string path = Path(relPath);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Equal length is refused too: one byte must stay for the closing NUL, which the zeroed address
  // supplies.
  if (path.size() >= sizeof address.sun_path)
    throw std::runtime_error("socket path too long: " + path);
  path.copy(address.sun_path, path.size());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const int cause = errno;
    if (fd >= 0) close(fd);
    errno = cause;
    Fail("cannot create socket", path);
  }
  // The file made by bind stays until it is unlinked.
  close(fd);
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
  // Trying the open shows the process's real rights, which the mode bits alone do not.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;
  close(fd);
  return false;
}

}  // namespace quarrix
