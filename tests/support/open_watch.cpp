// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/open_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace quarrix::testing {

// Collects the names that inotify reports as opened in one folder: the constructor starts the
// watch, the kernel queues events, and Opened drains the queue into opened_, so names from earlier
// calls stay in the answer.
OpenWatch::OpenWatch(const std::string& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  if (fd_ < 0 || inotify_add_watch(fd_, folder.c_str(), IN_OPEN) < 0) {
    // Taken before close, which may change errno.
    const std::string cause = std::strerror(errno);
    if (fd_ >= 0) close(fd_);
    throw std::runtime_error("cannot watch " + folder + ": " + cause);
  }
}

OpenWatch::~OpenWatch() { close(fd_); }

std::set<std::string> OpenWatch::Opened() {
  alignas(inotify_event) char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = read(fd_, buffer, sizeof buffer);
    if (got <= 0) break;  // EAGAIN: nothing more for now
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if (event->len > 0) opened_.insert(event->name);
      // Events vary in size: len counts the name with its padding.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  return opened_;
}

}  // namespace quarrix::testing
