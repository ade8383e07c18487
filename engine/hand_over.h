// SPDX-License-Identifier: GPL-3.0-or-later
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
#include <cstdint>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <type_traits>

namespace quarrix {

class HandOver {
 public:
  // Window side: how to wake the window's thread. Set before the first Run.
  void SetNotifier(std::function<void()> notifier);
  // Window side: carry effects out directly on the worker's thread instead.
  // Only for ports that do not belong to another thread (a printer, a
  // benchmark's sink); the waits below then only wait.
  void SetInline(bool runInline) { inline_ = runInline; }

  // Worker side: runs effect on the window's thread and waits for it; an
  // exception thrown by the effect is rethrown here.
  template <class F>
  void Run(F&& effect) {
    using Callable = std::remove_reference_t<F>;
    RunErased(const_cast<void*>(static_cast<const void*>(&effect)),
              [](void* callable) { (*static_cast<Callable*>(callable))(); });
  }

  // Window side: runs the pending effect, if any, then keeps serving the
  // worker's next effects for as long as they come quickly (bounded, so the
  // event loop stays responsive). Returns how many effects it ran.
  int ServePending();

  // Window side: serves effects until done() holds. done is tested without
  // the channel's lock, after each effect and after every Poke().
  void ServeUntil(const std::function<bool()>& done);
  // Worker side: the worker's thread has finished and will post no more.
  void MarkWorkerEnded();
  // Window side: serves effects until MarkWorkerEnded.
  void WaitForEnd();
  // Any thread: wakes a ServeUntil waiter so that it tests done() again.
  void Poke();

 private:
  enum class State { Idle, Posted, Running, Done };
  using Trampoline = void (*)(void*);

  void RunErased(void* callable, Trampoline call);
  // Takes and runs the posted effect, if there is one and nobody runs it yet
  // (a modal effect may re-enter the event loop, which calls ServePending).
  bool RunPosted();

  // The hand-over itself is lock-free: the worker fills the effect and
  // publishes Posted, the window claims it (Running), runs it and publishes
  // Done. The mutex and condition serve only a side that has gone to sleep.
  std::atomic<State> state_{State::Idle};
  void* callable_ = nullptr;     // written by the worker before Posted
  Trampoline call_ = nullptr;    // likewise
  std::exception_ptr failure_;   // written by the window before Done
  std::atomic<bool> windowServing_{false};

  std::mutex mutex_;
  std::condition_variable changed_;
  bool workerEnded_ = false;     // guarded by mutex_
  std::uint64_t pokes_ = 0;      // guarded by mutex_

  std::function<void()> notifier_;  // set before the first Run, then read only
  bool inline_ = false;             // likewise
};

}  // namespace quarrix
