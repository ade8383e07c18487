// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/fifo_writer.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <stdexcept>

namespace quarrix::testing {
namespace {

// Whether the thread waits in the system call that open(2) makes.
bool WaitsInOpen(int threadId) {
  std::ifstream call("/proc/self/task/" + std::to_string(threadId) + "/syscall");
  long number = -1;
  return (call >> number) && number == SYS_openat;
}

}  // namespace

FifoWriter::FifoWriter(std::string path, std::string data)
    : path_(std::move(path)), data_(std::move(data)), thread_([this] { Write(); }) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (threadId_ == 0 || !WaitsInOpen(threadId_)) {
    if (std::chrono::steady_clock::now() > deadline)
      throw std::runtime_error("the writer never waited");
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool FifoWriter::StillWaits() const { return WaitsInOpen(threadId_); }

FifoWriter::~FifoWriter() {
  if (!drained_) Drain();
}

void FifoWriter::Write() {
  // A closed pipe must fail the write, not end the test program.
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
  threadId_ = static_cast<int>(gettid());
  const int fd = open(path_.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    error_ = errno;
    return;
  }
  for (std::size_t done = 0; done < data_.size();) {
    const ssize_t written = write(fd, data_.data() + done, data_.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) {
      error_ = errno;
      break;
    }
    done += static_cast<std::size_t>(written);
  }
  close(fd);
}

std::string FifoWriter::Drain() {
  drained_ = true;
  std::string read;
  // Not blocking: the writer may have gone already, its data lost.
  const int fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    fcntl(fd, F_SETFL, O_RDONLY);  // now that it is open, wait for the data
    char buffer[4096];
    for (;;) {
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      read.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
  }
  thread_.join();
  return read;
}

}  // namespace quarrix::testing
