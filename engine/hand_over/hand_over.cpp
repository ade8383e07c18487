// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/hand_over/hand_over.h"

#include <algorithm>
#include <utility>

#include "engine/hand_over/futex.h"

namespace quarrix {
namespace {

using Clock = SpinBudget::Clock;

// state_: the step of the effect posted last (0 before the first), and
// whether the worker sleeps.
constexpr std::uint32_t kPosted = 1;
constexpr std::uint32_t kDone = 2;
constexpr std::uint32_t kStep = 3;
constexpr std::uint32_t kWorkerAsleep = 4;
// bell_: bit 0 while the window sleeps, pokes counted above it.
constexpr std::uint32_t kWindowAsleep = 1;
constexpr std::uint32_t kPoke = 2;

// How long one ServePending may keep the window's thread from its events.
// A slice that runs out asks for the next one through the event loop, which
// may run that before its timers: two slices must still fit well within a
// frame.
constexpr auto kServeSlice = std::chrono::milliseconds(4);
// How long ServePending waits for the worker's next effect before it gives
// the event loop its turn back; the effect after that costs a notice.
constexpr auto kLinger = std::chrono::milliseconds(1);
// ServeUntil's safety net only: whatever can make done() true pokes.
constexpr auto kDoneRecheck = std::chrono::milliseconds(50);

}  // namespace

void HandOver::SetNotifier(std::function<void()> notifier) { notifier_ = std::move(notifier); }

bool HandOver::Posted() const { return (state_.load() & kStep) == kPosted; }

void HandOver::RunErased(void* callable, Trampoline call) {
  if (inline_) {
    call(callable);
    return;
  }
  callable_ = callable;
  call_ = call;
  state_.store(kPosted);
  // Pairs with AwaitPost: either the window sees Posted before it sleeps,
  // or we see that it sleeps and wake it.
  if (bell_.load() & kWindowAsleep) RingBell(false);
  // Pairs with the end of Serving: either the window sees Posted before it
  // stops serving, or we see that it has stopped and send it a notice.
  const bool windowServing = windowServing_.load();
  if (!windowServing && notifier_) notifier_();

  const auto done = [this] { return (state_.load(std::memory_order_acquire) & kStep) == kDone; };
  // A window that is not serving answers through its event loop, which
  // takes longer than any spin.
  if (!windowServing ? !done() : !workerSpin_.Spin(done)) {
    for (std::uint32_t seen = state_.load(); (seen & kStep) != kDone; seen = state_.load()) {
      if (!(seen & kWorkerAsleep) && !state_.compare_exchange_strong(seen, seen | kWorkerAsleep))
        continue;
      FutexWait(state_, seen | kWorkerAsleep);
    }
    if (windowServing) workerSpin_.Slept();
  }
  // state_ stays Done until the next post: storing anything now would only
  // move its line once more.
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

bool HandOver::RunPosted() {
  if (effectRunning_ || !Posted()) return false;
  effectRunning_ = true;
  try {
    call_(callable_);
  } catch (...) {
    failure_ = std::current_exception();
  }
  effectRunning_ = false;
  if (state_.exchange(kDone) & kWorkerAsleep) FutexWake(state_);
  return true;
}

void HandOver::AwaitPost(std::uint32_t bell, Clock::duration patience, Clock::time_point limit) {
  const auto ready = [&] { return Posted() || (bell_.load() & ~kWindowAsleep) != bell; };
  if (windowSpin_.Spin(ready)) return;
  const Clock::time_point asleepSince = Clock::now();
  const Clock::time_point deadline = std::min(limit, asleepSince + patience);
  for (Clock::time_point now = asleepSince; !ready() && now < deadline; now = Clock::now()) {
    std::uint32_t expected = bell;
    if (!bell_.compare_exchange_strong(expected, bell | kWindowAsleep)) break;  // poked meanwhile
    if (!Posted()) FutexWait(bell_, bell | kWindowAsleep, deadline - now);
    bell_.fetch_and(~kWindowAsleep);
  }
  windowSpin_.Slept();
}

void HandOver::RingBell(bool poke) {
  std::uint32_t seen = bell_.load();
  while (!bell_.compare_exchange_weak(seen, (seen & ~kWindowAsleep) + (poke ? kPoke : 0))) {
  }
  if (seen & kWindowAsleep) FutexWake(bell_);
}

template <class Serve>
void HandOver::Serving(Serve serve) {
  const bool wasServing = windowServing_.exchange(true);
  serve();
  windowServing_.store(wasServing);
  if (wasServing) return;
  // An effect posted while we were about to stop saw us serving and sent no
  // notice, and one left when the slice ran out needs another turn.
  if (Posted() && notifier_) notifier_();
}

int HandOver::ServePending() {
  int served = 0;
  Serving([&] {
    const Clock::time_point sliceEnd = Clock::now() + kServeSlice;
    for (;;) {
      const std::uint32_t bell = bell_.load() & ~kWindowAsleep;
      if (RunPosted()) {
        ++served;
        if (Clock::now() >= sliceEnd) return;
        continue;
      }
      // Nothing served yet: a late notice, or one from inside a modal
      // effect, whose worker waits for it and posts nothing meanwhile.
      if (served == 0) return;
      AwaitPost(bell, kLinger, sliceEnd);
      if (!Posted()) return;
    }
  });
  return served;
}

void HandOver::ServeUntil(const std::function<bool()>& done) {
  Serving([&] {
    for (;;) {
      const std::uint32_t bell = bell_.load() & ~kWindowAsleep;
      while (RunPosted()) {
      }
      if (done()) return;
      AwaitPost(bell, kDoneRecheck);
    }
  });
}

void HandOver::MarkWorkerEnded() {
  workerEnded_.store(true);
  RingBell(true);
}

void HandOver::WaitForEnd() {
  ServeUntil([this] { return workerEnded_.load(); });
}

void HandOver::Poke() { RingBell(true); }

}  // namespace quarrix
