// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/hand_over.h"

#include <chrono>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace quarrix {
namespace {

using Clock = std::chrono::steady_clock;

// How long each side spins before it sleeps. A busy worker posts its next
// effect within a few microseconds, while a sleep and wake-up costs tens.
constexpr auto kWorkerSpin = std::chrono::microseconds(50);
constexpr auto kWindowSpin = std::chrono::microseconds(100);
// How long one ServePending may keep the window's thread from its events.
constexpr auto kServeSlice = std::chrono::milliseconds(8);

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#endif
}

template <class Predicate>
bool SpinFor(Clock::duration limit, Predicate ready) {
  const auto deadline = Clock::now() + limit;
  for (int round = 0;; ++round) {
    if (ready()) return true;
    CpuRelax();
    if ((round & 63) == 63 && Clock::now() >= deadline) return ready();
  }
}

}  // namespace

void HandOver::SetNotifier(std::function<void()> notifier) {
  std::lock_guard lock(mutex_);
  notifier_ = std::move(notifier);
}

void HandOver::RunErased(void* callable, Trampoline call) {
  if (inline_) {
    call(callable);
    return;
  }
  callable_ = callable;
  call_ = call;
  failure_ = nullptr;
  state_.store(State::Posted);
  // A close handshake or ServeUntil may be asleep waiting for work.
  { std::lock_guard lock(mutex_); }
  changed_.notify_all();
  // Pairs with ServePending: either the window sees Posted before it stops
  // serving, or we see that it has stopped and wake it.
  if (!windowServing_.load() && notifier_) notifier_();

  const auto done = [this] { return state_.load(std::memory_order_acquire) == State::Done; };
  if (!SpinFor(kWorkerSpin, done)) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, done);
  }
  std::exception_ptr failure = std::exchange(failure_, nullptr);
  state_.store(State::Idle, std::memory_order_release);
  if (failure) std::rethrow_exception(failure);
}

bool HandOver::RunPosted() {
  State expected = State::Posted;
  if (!state_.compare_exchange_strong(expected, State::Running, std::memory_order_acq_rel)) return false;
  try {
    call_(callable_);
  } catch (...) {
    failure_ = std::current_exception();
  }
  state_.store(State::Done, std::memory_order_release);
  // A worker that stopped spinning waits under the lock; taking it here
  // means our notice cannot slip in between its test and its sleep.
  { std::lock_guard lock(mutex_); }
  changed_.notify_all();
  return true;
}

int HandOver::ServePending() {
  int served = 0;
  windowServing_.store(true);
  const auto sliceEnd = Clock::now() + kServeSlice;
  for (;;) {
    if (RunPosted()) {
      ++served;
      if (Clock::now() >= sliceEnd) break;
      continue;
    }
    const bool more = SpinFor(kWindowSpin, [this] {
      return state_.load(std::memory_order_acquire) == State::Posted;
    });
    if (!more) break;
  }
  windowServing_.store(false);
  // An effect posted while we were about to stop saw us serving and sent no
  // notice; send it ourselves so that it is served on the next turn.
  if (state_.load() == State::Posted && notifier_) notifier_();
  return served;
}

void HandOver::ServeUntil(const std::function<bool()>& done) {
  for (;;) {
    std::uint64_t seen;
    {
      std::lock_guard lock(mutex_);
      seen = pokes_;
    }
    while (RunPosted()) {
    }
    if (done()) return;
    // The worker usually posts again within microseconds; sleeping now
    // would cost two thread wake-ups per effect.
    if (SpinFor(kWindowSpin, [this] { return state_.load(std::memory_order_acquire) == State::Posted; }))
      continue;
    std::unique_lock lock(mutex_);
    // The timeout is a safety net only: every change that can make done()
    // true pokes.
    changed_.wait_for(lock, std::chrono::milliseconds(50),
                      [&] { return pokes_ != seen || state_.load() == State::Posted; });
  }
}

void HandOver::MarkWorkerEnded() {
  {
    std::lock_guard lock(mutex_);
    workerEnded_ = true;
    ++pokes_;
  }
  changed_.notify_all();
}

void HandOver::WaitForEnd() {
  ServeUntil([this] {
    std::lock_guard lock(mutex_);
    return workerEnded_;
  });
}

void HandOver::Poke() {
  {
    std::lock_guard lock(mutex_);
    ++pokes_;
  }
  changed_.notify_all();
}

}  // namespace quarrix
