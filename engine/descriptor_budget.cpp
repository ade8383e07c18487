// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/descriptor_budget.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace quarrix {
namespace {

// The descriptors held, as /proc lists them; -1 when it cannot be read (0
// spare when even its own open is refused).
long CountListed(bool& refused) {
  DIR* listing = ::opendir("/proc/self/fd");
  if (listing == nullptr) {
    refused = errno == EMFILE || errno == ENFILE;
    return -1;
  }
  long count = 0;
  while (const dirent* entry = ::readdir(listing)) {
    if (entry->d_name[0] != '.') ++count;
  }
  ::closedir(listing);
  return count - 1;  // the listing's own
}

// Without /proc: each descriptor below the limit tried in turn, so many at
// most (a huge limit leaves room anyway).
long CountTried(std::uint64_t limit) {
  constexpr std::uint64_t kMostTried = 1 << 16;
  long count = 0;
  for (std::uint64_t fd = 0; fd < std::min(limit, kMostTried); ++fd) {
    if (::fcntl(static_cast<int>(fd), F_GETFD) != -1) ++count;
  }
  return count;
}

}  // namespace

std::uint64_t SpareDescriptors() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return std::numeric_limits<std::uint64_t>::max();
  }
  bool refused = false;
  long held = CountListed(refused);
  if (refused) return 0;
  if (held < 0) held = CountTried(limit.rlim_cur);
  const auto used = static_cast<std::uint64_t>(held);
  return limit.rlim_cur > used ? limit.rlim_cur - used : 0;
}

}  // namespace quarrix
