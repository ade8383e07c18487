// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/hand_over/spin_budget.h"

#include <algorithm>
#include <chrono>

#include "engine/usable_cpus.h"

namespace quarrix {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int64_t kWhole = 1024;
// How long a spin lasts. The other side's next step takes a few to a few
// tens of microseconds (a line added to the pane, a file's status read),
// spread widely: a budget fitted to the average wait misses the slower
// half, and each miss costs two wake-ups, one on each side. Past this, a
// sleep and a wake-up cost less even on a slow virtual machine.
constexpr auto kSpin = std::chrono::microseconds(50);
// Spinning pays while at least half the waits end within it.
constexpr std::int64_t kShortShareToSpin = kWhole / 2;
// How often the CPUs the thread may use are looked at again, in waits.
constexpr std::uint32_t kLookEvery = 64;

void Average(std::int64_t& average, std::int64_t sample) { average += (sample - average) / 8; }

double MeasureNanosecondsPerRelax() {
  // The fastest of a few short runs: a run that was preempted says nothing.
  double best = 1e9;
  for (int run = 0; run < 5; ++run) {
    const auto start = Clock::now();
    for (int i = 0; i < 256; ++i) CpuRelax();
    const auto ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
    best = std::min(best, double(ns) / 256);
  }
  return std::max(best, 1.0);
}

std::int64_t RoundsFor(std::int64_t ns) {
  return std::max<std::int64_t>(1, static_cast<std::int64_t>(double(ns) / NanosecondsPerRelax()));
}

constexpr std::int64_t Ns(std::chrono::nanoseconds time) { return time.count(); }

bool SeveralCpus() { return UsableCpus() > 1; }

}  // namespace

double NanosecondsPerRelax() {
  static const double ns = MeasureNanosecondsPerRelax();
  return ns;
}

std::int64_t SpinBudget::Rounds() {
  // The CPUs the thread may use change under taskset -p.
  if (waits_++ % kLookEvery == 0) severalCpus_ = SeveralCpus();
  if (!severalCpus_ || shortShare_ < kShortShareToSpin) return 0;
  static const std::int64_t rounds = RoundsFor(Ns(kSpin));
  return rounds;
}

void SpinBudget::Slept() { Learn(Ns(Clock::now() - waitStart_)); }

void SpinBudget::Learn(std::int64_t waitedNs) {
  Average(shortShare_, waitedNs <= Ns(kSpin) ? kWhole : 0);
}

}  // namespace quarrix
