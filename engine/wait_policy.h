// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// WaitPolicy: how one side of the hand-over waits for the other before it
// goes to sleep.
//
// Sleeping costs a wake-up: microseconds on an idle machine, far more on a
// busy one. Spinning costs CPU time, and only pays while the other side runs
// on another CPU at the same time and answers sooner than a wake-up would;
// on the same CPU it burns the very time the other side needs. So:
// - the other side asleep or away: sleep at once;
// - on another CPU: spin, for about twice the recent short waits and never
//   much longer than a wake-up, while short waits are common enough;
// - on this CPU, with others to go to: sleep, so that the scheduler can
//   move one of the two to another CPU;
// - on this CPU, the only one this thread may use: yield the CPU to it,
//   which switches threads for half the system calls of a sleep and a
//   wake-up, but only while yields come back about as soon as sleeps do: on
//   a CPU shared with other busy programs a yield hands each of them a
//   whole time slice first.
#include <chrono>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace quarrix {

class WaitPolicy {
 public:
  using Clock = std::chrono::steady_clock;
  // The other side's CPU when it is asleep, or busy with something else.
  static constexpr int kNotRunning = -1;
  // A share, such as how many waits were short, counts in these parts.
  static constexpr std::int64_t kWhole = 1024;

  // The CPU the calling thread runs on, for the other side's BeforeSleep.
  static int CurrentCpu();
  // Whether the calling thread may run on more than one CPU. Looked up
  // again now and then, since the set can change while the program runs
  // (taskset -p).
  static bool SeveralCpus();

  // Waits for ready() without sleeping for as long as that can pay, and
  // returns ready(). partnerCpu: where the side that makes ready() true
  // runs, or kNotRunning.
  template <class Ready>
  bool BeforeSleep(Ready ready, int partnerCpu);
  // After BeforeSleep gave up and the caller slept: how long it slept, and
  // how long after the other side's signal it woke (when it was signalled).
  void RecordSleep(Clock::duration slept, Clock::duration wakeUp);
  void RecordSleep(Clock::duration slept);

 private:
  std::int64_t SpinCeilingNs() const;
  std::int64_t SpinRounds() const;
  bool YieldWins() const;
  bool YieldNow();
  bool YieldTo(bool (*ready)(const void*), const void* context);
  void RecordWait(std::int64_t ns);

  // Averages of recent observations, in nanoseconds unless said otherwise.
  // Waits for the other side on another CPU (or asleep), split at the
  // longest spin: the short ones, and their share in kWhole parts.
  std::int64_t shortWaitNs_ = 0;
  std::int64_t shortShare_ = kWhole;
  std::int64_t wakeUpNs_ = 5'000;  // wake-ups; a first guess
  std::int64_t yieldNs_ = 0;       // yields to the other side on this CPU
  std::int64_t sleepNs_ = 0;       // sleeps while it was on this CPU
  std::int64_t spunNs_ = 0;        // what the last BeforeSleep spun in vain
  bool sharedCpu_ = false;         // the last BeforeSleep found the other side here
  // The way of waiting that loses is still tried now and then.
  std::uint32_t waitsSinceProbe_ = 0;
  std::uint32_t probeEvery_ = 16;  // waits between two yields while yielding loses
  std::uint32_t yields_ = 0;
};

// How long one CpuRelax() takes on this machine, in nanoseconds (measured
// once).
double NanosecondsPerRelax();

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#endif
}

template <class Ready>
bool WaitPolicy::BeforeSleep(Ready ready, int partnerCpu) {
  spunNs_ = 0;
  sharedCpu_ = false;
  if (ready()) return true;
  if (partnerCpu == kNotRunning) return false;
  if (partnerCpu == CurrentCpu()) {
    // With other CPUs to go to, a sleep lets the scheduler move one of
    // the two there, where they need not take turns.
    if (SeveralCpus()) return false;
    sharedCpu_ = true;
    return YieldTo([](const void* context) { return (*static_cast<const Ready*>(context))(); }, &ready);
  }
  const std::int64_t rounds = SpinRounds();
  for (std::int64_t round = 1; round <= rounds; ++round) {
    CpuRelax();
    if (ready()) {
      RecordWait(static_cast<std::int64_t>(round * NanosecondsPerRelax()));
      return true;
    }
  }
  spunNs_ = static_cast<std::int64_t>(rounds * NanosecondsPerRelax());
  return false;
}

}  // namespace quarrix
