// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/walk/file_open.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>

#include "engine/walk/walk_plan.h"

namespace quarrix {
namespace {

// The calling thread's descriptor folder, opened once per thread: reopening
// "N" in it costs a lookup of one name instead of a walk along
// "/proc/self/fd/N", and threads that open files side by side (the worker
// and the look-ahead's helpers) each look up names of their own, instead
// of contending for the same ones. -1 where /proc is not mounted.
int DescriptorFolder() {
  thread_local const UniqueFd folder(
      ::open("/proc/thread-self/fd", O_PATH | O_DIRECTORY | O_CLOEXEC));
  return folder.Get();
}

// Opens for reading the file whose O_PATH descriptor is `path`.
int Reopen(int path, int folder, const char* name, LinkRule links, const struct stat& checked) {
  const int flags = WalkPlan::kFileOpenFlags;
  if (const int descriptors = DescriptorFolder(); descriptors >= 0) {
    char number[16] = {};
    std::to_chars(number, number + sizeof number - 1, path);
    return ::openat(descriptors, number, flags);
  }
  // Without /proc the name is opened again, and the file kept only if it is
  // the one checked: a FIFO renamed in between is opened then, though never
  // read.
  UniqueFd fd(::openat(folder, name, flags | (links == LinkRule::Follow ? 0 : O_NOFOLLOW)));
  if (!fd.IsOpen()) return -1;
  struct stat again {};
  if (::fstat(fd.Get(), &again) != 0 || again.st_dev != checked.st_dev ||
      again.st_ino != checked.st_ino) {
    errno = 0;
    return -1;
  }
  return fd.Release();
}

// openat2's flag that opens the name only if it is a regular file, checked
// in the same lookup, so that nothing can be renamed in between: one open
// where the way above takes two, and no lookup in /proc. Kernels before 7.2
// refuse the flag.
constexpr std::uint64_t kOnlyIfRegular = std::uint64_t{1} << 32;

// The error openat2 gives for a name that is no regular file under
// kOnlyIfRegular, learnt from the kernel itself (the number differs between
// architectures, and older C libraries do not name it); 0 where the flag is
// not known.
int NotRegularError() {
  static const int error = [] {
    open_how how{};
    how.flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | kOnlyIfRegular;
    const long fd = ::syscall(SYS_openat2, AT_FDCWD, "/", &how, sizeof how);
    if (fd >= 0) {
      ::close(static_cast<int>(fd));
      return 0;
    }
    return errno == EINVAL || errno == ENOSYS || errno == EPERM ? 0 : errno;
  }();
  return error;
}

// Opens the entry in one system call if it is a regular file. True when it
// was, or was found to be none; otherwise (an error, or a kernel without the
// flag) the caller goes step by step, which tells the errors apart: a link
// that leads nowhere from a file that is gone, say.
bool OpenInOneCall(int folder, const char* name, LinkRule links, OpenedFile& opened) {
  const int notRegular = NotRegularError();
  if (notRegular == 0) return false;
  open_how how{};
  how.flags = static_cast<std::uint64_t>(WalkPlan::kFileOpenFlags) | kOnlyIfRegular |
              (links == LinkRule::Follow ? 0 : O_NOFOLLOW);
  const long fd = ::syscall(SYS_openat2, folder, name, &how, sizeof how);
  if (fd < 0) return errno == notRegular;
  opened.Fd.Reset(static_cast<int>(fd));
  if (::fstat(opened.Fd.Get(), &opened.Status) != 0) {
    opened.Error = errno;
    opened.Fd.Reset();
  }
  return true;
}

}  // namespace

OpenedFile OpenRegularFile(int folder, const char* name, LinkRule links) {
  OpenedFile opened;
  if (OpenInOneCall(folder, name, links, opened)) return opened;
  return OpenRegularFileStepByStep(folder, name, links);
}

OpenedFile OpenRegularFileStepByStep(int folder, const char* name, LinkRule links) {
  OpenedFile opened;
  UniqueFd path(::openat(folder, name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (!path.IsOpen() || ::fstat(path.Get(), &opened.Status) != 0) {
    opened.Error = errno;
    return opened;
  }
  if (S_ISLNK(opened.Status.st_mode) && links == LinkRule::Follow) {
    // A link is followed to its end; a link that dangles or loops fails here.
    const int target = ::openat(folder, name, O_PATH | O_CLOEXEC);
    if (target < 0 || ::fstat(target, &opened.Status) != 0) {
      opened.Error = WalkPlan::LeadsNowhere(errno) ? 0 : errno;
      if (target >= 0) ::close(target);
      return opened;
    }
    path.Reset(target);
  }
  if (!S_ISREG(opened.Status.st_mode)) return opened;
  const int fd = Reopen(path.Get(), folder, name, links, opened.Status);
  if (fd < 0) opened.Error = errno;
  opened.Fd.Reset(fd);
  return opened;
}

}  // namespace quarrix
