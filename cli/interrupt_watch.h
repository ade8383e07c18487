// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Ctrl+C for a program whose main thread may be busy serving the worker or
// blocked writing output. The SIGINT handler only counts and writes a byte to
// a pipe (both safe in a handler); a watcher thread reads the pipe and calls
// the wake function, which lets the main thread act on the count. The same
// thread can also wake it at a steady tick (for the progress line).
//
// The first Ctrl+C is counted and raises the stop flags given, if any; the
// main thread then decides how the run ends. From then on the watcher wakes
// it every few milliseconds, so that it can tell a worker that does not come
// back. The second ends the process at once, by SIGINT (EndBySignal),
// whatever the threads are doing. Without a pipe or a thread for the watcher
// (a limit on the process's descriptors or processes) there are no wakes and
// no tick, and the stop flags alone carry the interrupt.
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace quarrix {

class InterruptWatch {
 public:
  // One per process: it owns the SIGINT disposition while it lives, unless
  // SIGINT was ignored when it began. tick: zero for no tick. The stop flags,
  // when given, must outlive the watch.
  InterruptWatch(std::function<void()> wake, std::chrono::milliseconds tick,
                 std::atomic<bool>* stop = nullptr, std::atomic<bool>* stopNow = nullptr);
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;
  // Stops the watcher; SIGINT is back to its default.
  ~InterruptWatch();

  // Interrupts received so far: 0 or 1, as the second ends the process.
  int Count() const;

 private:
  void Watch();

  std::function<void()> wake_;
  std::chrono::milliseconds tick_;
  std::atomic<bool> stopping_{false};
  bool ignored_ = false;
  std::thread watcher_;
};

}  // namespace quarrix
