// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/output_buffer.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "cli/signal_exit.h"

namespace quarrix {
namespace {

// Gathers output in memory and writes it out whole, going on after short or interrupted writes.
// Commit leaves anything below the capacity pending and no destructor flushes, so the last lines
// need a call to Flush.
bool SigpipeIgnored() {
  struct sigaction current {};
  return sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

OutputBuffer::OutputBuffer(int fd, std::size_t capacity) : fd_(fd), capacity_(capacity) {
  // The extra quarter takes the line that carries the buffer past its capacity, usually without a
  // reallocation.
  pending_.reserve(capacity + capacity / 4);
}

void OutputBuffer::Commit() {
  if (pending_.size() >= capacity_) Flush();
}

void OutputBuffer::Flush() {
  std::size_t written = 0;
  while (failure_ == 0 && written < pending_.size()) {
    const ssize_t result = ::write(fd_, pending_.data() + written, pending_.size() - written);
    if (result >= 0) {
      written += static_cast<std::size_t>(result);
    } else if (errno == EPIPE && !SigpipeIgnored()) {
      // SIGPIPE is blocked, or handled: it must still end the program.
      EndBySignal(SIGPIPE);
    } else if (errno != EINTR) {
      failure_ = errno;
    }
  }
  // Emptied after a failure too, so that later lines cannot pile up.
  pending_.clear();
}

void WriteBestEffort(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t result = ::write(fd, bytes.data(), bytes.size());
    if (result < 0 && errno == EINTR) continue;
    if (result <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(result));
  }
}

}  // namespace quarrix
