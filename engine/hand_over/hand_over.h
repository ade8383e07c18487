// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// HandOver: carries a worker's effects over to its window's thread.
//
// The worker calls Run(effect) and blocks until the window's thread has run
// the effect (an exception thrown by the effect is rethrown to the worker).
// The window's thread runs what is pending in ServePending(), which it calls
// whenever the notifier tells it to. The notifier runs on the worker's
// thread, or on the window's own thread when a ServePending stops with an
// effect still pending, and must only wake the window's thread (post an
// event, signal a condition). WaitForEnd() is the close handshake's wait: it
// serves this worker's effects and nothing else until the worker's thread
// has said it ended.
//
// One effect is in flight at a time, since the worker waits for each. A busy
// run posts an effect every few microseconds, about what a thread's wake-up
// costs, so each side spins a little before it sleeps, where that pays
// (spin_budget.h); a side that sleeps does so on a futex.
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <type_traits>

#include "engine/hand_over/spin_budget.h"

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
  // worker's next effects for as long as they come quickly, for one slice
  // of time at the most, so that the event loop stays responsive. Returns
  // how many effects it ran.
  int ServePending();

  // Window side: serves effects until done() holds. done is tested after
  // each effect and after every Poke().
  void ServeUntil(const std::function<bool()>& done);
  // Worker side: the worker's thread has finished and will post no more.
  void MarkWorkerEnded();
  // Window side: serves effects until MarkWorkerEnded.
  void WaitForEnd();
  // Any thread: wakes a ServeUntil waiter so that it tests done() again.
  void Poke();

 private:
  using Trampoline = void (*)(void*);

  void RunErased(void* callable, Trampoline call);
  // Runs the posted effect, if there is one and it is not running already
  // (a modal effect may re-enter the event loop, which calls ServePending).
  bool RunPosted();
  bool Posted() const;
  // Window side: waits until an effect is posted, a poke comes after bell
  // was read, or patience runs out (at limit at the latest).
  void AwaitPost(std::uint32_t bell, SpinBudget::Clock::duration patience,
                 SpinBudget::Clock::time_point limit = SpinBudget::Clock::time_point::max());
  // Rings the window's bell: wakes it if it sleeps; counts a poke if poke.
  void RingBell(bool poke);
  // Window side: the serve loops' common frame.
  template <class Serve>
  void Serving(Serve serve);

  // The hand-over is lock-free: the worker fills in the effect and
  // publishes Posted; the window runs it and publishes Done. What both sides
  // touch for every effect shares one cache line, and each side's own
  // bookkeeping has a line of its own, so that an effect moves as few lines
  // between two CPUs as it can.
  // state_ is also the word the worker sleeps on, with kWorkerAsleep set.
  alignas(64) std::atomic<std::uint32_t> state_{0};
  // The word the window sleeps on: pokes counted from bit 1 up, bit 0 set
  // while the window sleeps (or is about to).
  std::atomic<std::uint32_t> bell_{0};
  void* callable_ = nullptr;    // written by the worker before Posted
  Trampoline call_ = nullptr;   // likewise
  std::exception_ptr failure_;  // written by the window before Done
  // Whether the window's thread is serving, so that a post needs no notice.
  std::atomic<bool> windowServing_{false};
  std::atomic<bool> workerEnded_{false};

  alignas(64) SpinBudget workerSpin_;  // worker only

  alignas(64) SpinBudget windowSpin_;  // window only
  bool effectRunning_ = false;         // likewise

  alignas(64) std::function<void()> notifier_;  // set before the first Run, then read only
  bool inline_ = false;                         // likewise
};

}  // namespace quarrix
