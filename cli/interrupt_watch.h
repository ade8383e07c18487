#pragma once
// Ctrl+C for a program whose main thread may be busy serving the worker or
// blocked writing output. The SIGINT handler only counts and writes a byte to
// a pipe (both safe in a handler); a watcher thread reads the pipe and calls
// the wake function, which lets the main thread act on the count. The same
// thread can also wake it at a steady tick (for the progress line).
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace quarrix {

class InterruptWatch {
 public:
  // One per process: it owns the SIGINT disposition while it lives.
  // tick: zero for no tick.
  InterruptWatch(std::function<void()> wake, std::chrono::milliseconds tick);
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;
  // Stops the watcher; SIGINT is back to its default.
  ~InterruptWatch();

  // Interrupts received so far.
  int Count() const;

  // From now on, a further Ctrl+C ends the process at once.
  static void LetNextInterruptKill();

 private:
  void Watch();

  std::function<void()> wake_;
  std::chrono::milliseconds tick_;
  std::atomic<bool> stopping_{false};
  std::thread watcher_;
};

}  // namespace quarrix
