// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A write buffer over a file descriptor. The printer receives one line per
// hand-over, and a system call per line would cost more than the search; so
// lines gather here and leave in large writes.
//
// A reader that has gone away (EPIPE) ends the process at once and quietly,
// by SIGPIPE, as any member of a pipeline ends; that is where
// `quarrix-find ... | head` stops. Where the caller has SIGPIPE ignored,
// EPIPE is a write failure like any other, as grep has it. A write failure is
// kept: the buffer drops everything after it and the caller reports it once.
#include <cstddef>
#include <string>
#include <string_view>

namespace quarrix {

class OutputBuffer {
 public:
  explicit OutputBuffer(int fd, std::size_t capacity = 64 * 1024);

  // The buffer itself, for composing a line in place; call Commit() after.
  std::string& Pending() { return pending_; }
  // Writes out once the buffer holds its capacity.
  void Commit();
  void Flush();

  // errno of the first failed write; 0 while every write has succeeded.
  int FailureCode() const { return failure_; }

 private:
  int fd_;
  std::size_t capacity_;
  std::string pending_;
  int failure_ = 0;
};

// Writes all of bytes unbuffered, or gives up quietly on an error: for
// messages and the progress line, whose loss is no reason to stop.
void WriteBestEffort(int fd, std::string_view bytes);

}  // namespace quarrix
