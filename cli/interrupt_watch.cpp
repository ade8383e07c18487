// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/interrupt_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <system_error>
#include <utility>

#include "cli/signal_exit.h"

namespace quarrix {
namespace {

std::atomic<int> interruptCount{0};
std::atomic<std::atomic<bool>*> stopFlags[2] = {nullptr, nullptr};
// The pipe from the handler to the watcher: [0] read, [1] write.
int wakePipe[2] = {-1, -1};

static_assert(std::atomic<int>::is_always_lock_free, "the handler needs a lock-free counter");
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<void*>::is_always_lock_free,
              "the handler needs a lock-free stop flag");

// How often the watcher wakes the main thread once the user has asked for a
// stop: often enough that a worker held by a read that hangs is given up on
// without a wait anyone notices.
constexpr int kAfterInterruptMilliseconds = 20;

extern "C" void CountInterrupt(int) {
  // The first Ctrl+C asks for a stop; a second one means the user will not
  // wait even for the summary.
  if (interruptCount.fetch_add(1) >= 1) EndBySignal(SIGINT);
  for (std::atomic<std::atomic<bool>*>& flag : stopFlags) {
    if (std::atomic<bool>* stop = flag.load()) stop->store(true);
  }
  const int savedErrno = errno;
  const char byte = 'i';
  // The write end does not block: a full pipe already holds a wake.
  [[maybe_unused]] const ssize_t ignored = ::write(wakePipe[1], &byte, 1);
  errno = savedErrno;
}

void SetInterruptAction(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
}

bool InterruptIgnored() {
  struct sigaction current {};
  return sigaction(SIGINT, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

InterruptWatch::InterruptWatch(std::function<void()> wake, std::chrono::milliseconds tick,
                               std::atomic<bool>* stop, std::atomic<bool>* stopNow)
    : wake_(std::move(wake)), tick_(tick) {
  interruptCount.store(0);
  stopFlags[0].store(stop);
  stopFlags[1].store(stopNow);
  if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) == 0) {
    try {
      watcher_ = std::thread([this] { Watch(); });
    } catch (const std::system_error&) {
    }
  }
  // A shell starts a background job with SIGINT ignored, so that Ctrl+C
  // meant for the foreground leaves it alone; so does this program.
  ignored_ = InterruptIgnored();
  if (!ignored_) SetInterruptAction(CountInterrupt);
}

InterruptWatch::~InterruptWatch() {
  if (!ignored_) SetInterruptAction(SIG_DFL);
  for (std::atomic<std::atomic<bool>*>& flag : stopFlags) flag.store(nullptr);
  stopping_.store(true);
  if (watcher_.joinable()) {
    const char byte = 's';
    [[maybe_unused]] const ssize_t ignored = ::write(wakePipe[1], &byte, 1);
    watcher_.join();
  }
  // A write end closed, or never opened, is -1: the handler's write then
  // fails harmlessly.
  for (int& end : wakePipe) {
    if (end >= 0) ::close(std::exchange(end, -1));
  }
}

int InterruptWatch::Count() const { return interruptCount.load(); }

void InterruptWatch::Watch() {
  const int tick = tick_.count() > 0 ? static_cast<int>(tick_.count()) : -1;
  while (!stopping_.load()) {
    const int timeout = interruptCount.load() == 0 ? tick
                        : tick < 0                 ? kAfterInterruptMilliseconds
                                                   : std::min(tick, kAfterInterruptMilliseconds);
    pollfd readable{wakePipe[0], POLLIN, 0};
    const int ready = ::poll(&readable, 1, timeout);
    if (ready > 0) {
      char drained[64];
      while (::read(wakePipe[0], drained, sizeof drained) > 0) {
      }
    }
    if (stopping_.load()) break;
    if (ready >= 0) wake_();
  }
}

}  // namespace quarrix
