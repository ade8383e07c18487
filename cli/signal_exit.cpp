// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/signal_exit.h"

#include <unistd.h>

#include <atomic>
#include <csignal>

#include "cli/line_style.h"

namespace quarrix {
namespace {

// The progress line's descriptor while the line may be on screen, else -1.
std::atomic<int> progressFd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "read in signal handlers");

void SetAction(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

extern "C" void EndByTermination(int signal) { EndBySignal(signal); }

}  // namespace

void NoteProgressMayShow(int fd) { progressFd.store(fd); }

void NoteProgressGone() { progressFd.store(-1); }

void EraseProgressForExit() {
  const int fd = progressFd.exchange(-1);
  if (fd < 0) return;
  // Best effort: nothing more can be done about a failed write here.
  [[maybe_unused]] const ssize_t ignored =
      ::write(fd, kReturnAndClear.data(), kReturnAndClear.size());
}

void EndBySignal(int signal) {
  EraseProgressForExit();
  SetAction(signal, SIG_DFL);
  // Inside the signal's own handler it is blocked; the default action must
  // take effect now, not when the handler returns.
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  _exit(128 + signal);  // a signal whose default action is not to end the process
}

void EraseProgressOnTermination() {
  for (const int signal : {SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction current {};
    // A signal the caller ignores stays ignored, as nohup expects.
    if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    SetAction(signal, EndByTermination);
  }
}

}  // namespace quarrix
