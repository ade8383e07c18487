// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/read_ahead/file_warmer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>

#include <algorithm>

#include "engine/unique_fd.h"
#include "engine/walk/file_open.h"

namespace quarrix {

WarmOutcome FileWarmer::Warm(int folder, const char* name, std::uint64_t limit) {
  // What only prepares the search follows no link, and opens nothing but
  // the regular file the folder's entry called one (file_open.h).
  const OpenedFile opened = OpenRegularFile(folder, name, LinkRule::NoFollow);
  if (!opened.Fd.IsOpen()) return {};
  const UniqueFd& fd = opened.Fd;
  const struct stat& status = opened.Status;
  WarmOutcome outcome;
  outcome.Opened = true;
  const auto size = static_cast<std::uint64_t>(std::max<off_t>(status.st_size, 0));
  // One byte read without waiting tells whether the file is in the cache
  // already: then there is nothing to ask for, and a run over cached files
  // learns that it may leave them alone.
  char byte = 0;
  iovec one{&byte, 1};
  if (size == 0 || ::preadv2(fd.Get(), &one, 1, 0, RWF_NOWAIT) == 1) {
    outcome.Cached = true;
    return outcome;
  }
  outcome.Asked = std::min(size, limit);
  ::posix_fadvise(fd.Get(), 0, static_cast<off_t>(outcome.Asked), POSIX_FADV_WILLNEED);
  return outcome;
}

std::shared_ptr<FileWarmer> SystemFileWarmer() {
  static const auto system = std::make_shared<FileWarmer>();
  return system;
}

}  // namespace quarrix
