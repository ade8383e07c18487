#pragma once
// HandOver: carries a worker's effects over to its window's thread.
//
// The worker calls Run(effect) and blocks until the window's thread has run
// the effect (an exception thrown by the effect is rethrown to the worker).
// The window's thread runs what is pending in ServePending(), which it calls
// whenever the notifier tells it to; the notifier runs on the worker's thread
// and must only wake the window's thread (post an event, signal a condition).
// WaitForEnd() is the close handshake's wait: it serves this worker's
// effects and nothing else until the worker's thread has said it ended.
//
// One effect is in flight at a time, since the worker waits for each. Both
// sides spin briefly before they sleep: a busy run posts an effect every few
// microseconds, and a thread wake-up costs more than that.
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>

namespace quarrix {

class HandOver {
 public:
  using Effect = std::function<void()>;

  // Window side: how to wake the window's thread. Set before the first Run.
  void SetNotifier(std::function<void()> notifier);

  // Worker side: runs effect on the window's thread and waits for it.
  void Run(const Effect& effect);

  // Window side: runs the pending effect, if any, then keeps serving the
  // worker's next effects for as long as they come quickly (bounded, so the
  // event loop stays responsive). Returns how many effects it ran.
  int ServePending();

  // Worker side: the worker's thread has finished and will post no more.
  void MarkWorkerEnded();
  // Window side: serves effects until MarkWorkerEnded.
  void WaitForEnd();
  // Window side: serves effects until done() holds; done is tested after each
  // effect and on every notification (for tests and the terminal front end).
  void ServeUntil(const std::function<bool()>& done);
  // Any thread: wakes a ServeUntil waiter so that it tests done() again.
  void Poke();

 private:
  bool RunPendingLocked(std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  std::condition_variable changed_;
  const Effect* pending_ = nullptr;     // guarded by mutex_
  std::exception_ptr failure_;          // guarded by mutex_
  bool done_ = false;                   // guarded by mutex_: pending_ was carried out
  bool workerEnded_ = false;            // guarded by mutex_
  std::atomic<bool> hasPending_{false}; // lock-free hint for the spinning side
  std::atomic<bool> windowServing_{false};
  std::function<void()> notifier_;
};

}  // namespace quarrix
