// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/wait_policy.h"

#include <sched.h>

#include <algorithm>

namespace quarrix {
namespace {

// A spin may last this many recent wake-ups at the most: past that,
// sleeping at once would have cost less.
constexpr std::int64_t kSpinPerWakeUp = 2;
// Nor longer than this, however slow wake-ups get: a machine that slow is
// busy, and the CPU time is worth more to the other programs.
constexpr std::int64_t kLongestSpinNs = 50'000;
// Spinning pays while at least a quarter of the waits are short.
constexpr std::int64_t kShortShareToSpin = WaitPolicy::kWhole / 4;
// While yielding wins, a sleep every so many waits keeps the figure it is
// compared with fresh. While it loses, a yield is tried after 16 waits, and
// after twice as many each time it loses again, since each try may cost a
// whole time slice.
constexpr std::uint32_t kSleepProbe = 256;
constexpr std::uint32_t kFirstYieldProbe = 16;
constexpr std::uint32_t kLastYieldProbe = 4096;

std::int64_t Nanoseconds(WaitPolicy::Clock::duration time) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(time).count();
}

void Average(std::int64_t& average, std::int64_t sample) { average += (sample - average) / 8; }

double MeasureRelax() {
  // The fastest of a few short runs: a run that was preempted says nothing.
  double best = 1e9;
  for (int run = 0; run < 5; ++run) {
    const auto start = WaitPolicy::Clock::now();
    for (int i = 0; i < 256; ++i) CpuRelax();
    best = std::min(best, double(Nanoseconds(WaitPolicy::Clock::now() - start)) / 256);
  }
  return std::max(best, 1.0);
}

}  // namespace

double NanosecondsPerRelax() {
  static const double ns = MeasureRelax();
  return ns;
}

int WaitPolicy::CurrentCpu() {
  const int cpu = sched_getcpu();
  return cpu < 0 ? 0 : cpu;
}

bool WaitPolicy::SeveralCpus() {
  constexpr auto kLookAgain = std::chrono::milliseconds(100);
  thread_local bool several = true;
  thread_local Clock::time_point lookedAt{};
  const Clock::time_point now = Clock::now();
  if (lookedAt == Clock::time_point{} || now - lookedAt >= kLookAgain) {
    cpu_set_t cpus;
    several = sched_getaffinity(0, sizeof cpus, &cpus) != 0 || CPU_COUNT(&cpus) > 1;
    lookedAt = now;
  }
  return several;
}

std::int64_t WaitPolicy::SpinCeilingNs() const { return std::min(kSpinPerWakeUp * wakeUpNs_, kLongestSpinNs); }

std::int64_t WaitPolicy::SpinRounds() const {
  // Waits come in two kinds: the other side's next step (microseconds) and
  // its slow work between steps (a file to read). Spinning serves the first
  // kind only, and pays while it is common enough.
  if (shortShare_ < kShortShareToSpin) return 0;
  // Twice the usual short wait, and a little more, catches most of them.
  return static_cast<std::int64_t>(std::min(2 * shortWaitNs_ + 1000, SpinCeilingNs()) / NanosecondsPerRelax());
}

bool WaitPolicy::YieldWins() const { return sleepNs_ == 0 || yieldNs_ <= 2 * sleepNs_; }

bool WaitPolicy::YieldNow() {
  const bool yieldWins = YieldWins();
  if (++waitsSinceProbe_ < (yieldWins ? kSleepProbe : probeEvery_)) return yieldWins;
  waitsSinceProbe_ = 0;
  return !yieldWins;
}

bool WaitPolicy::YieldTo(bool (*ready)(const void*), const void* context) {
  if (!YieldNow()) return false;
  // Timing every yield would cost more than the clock is worth here: every
  // eighth tells soon enough when yields have turned slow. A try while
  // yielding loses is always timed; that is what it is for.
  const bool wasWinning = YieldWins();
  if (wasWinning && (++yields_ & 7) != 0) {
    sched_yield();
    return ready(context);
  }
  const Clock::time_point start = Clock::now();
  sched_yield();
  Average(yieldNs_, Nanoseconds(Clock::now() - start));
  if (YieldWins()) {
    probeEvery_ = kFirstYieldProbe;
  } else if (!wasWinning) {
    probeEvery_ = std::min(probeEvery_ * 2, kLastYieldProbe);
  }
  return ready(context);
}

void WaitPolicy::RecordWait(std::int64_t ns) {
  const bool isShort = ns <= SpinCeilingNs();
  if (isShort) Average(shortWaitNs_, ns);
  Average(shortShare_, isShort ? kWhole : 0);
}

void WaitPolicy::RecordSleep(Clock::duration slept, Clock::duration wakeUp) {
  Average(wakeUpNs_, Nanoseconds(wakeUp));
  RecordSleep(slept);
}

void WaitPolicy::RecordSleep(Clock::duration slept) {
  if (sharedCpu_) {
    Average(sleepNs_, Nanoseconds(slept));
  } else {
    RecordWait(spunNs_ + Nanoseconds(slept));
  }
}

}  // namespace quarrix
