// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SpinBudget: how long one side of the hand-over spins for the other before
// it sleeps.
//
// A sleep costs a wake-up: a few microseconds on an idle machine, far more
// on a busy one. A spin costs CPU time and pays only while the other side
// runs on another CPU at the same time and answers within about a wake-up.
// So a side spins only while
// - this thread may run on more than one CPU: on one, its spin would burn
//   the very time the other side needs;
// - most recent waits ended within a spin: waits for slow work (a file
//   read from disk, a window busy painting) would only be spun in vain.
// Beside busy programs, spinning still pays: a thread that sleeps must
// wait for one of them to give up its CPU before it runs again, while one
// that spins keeps its fair share of the CPU.
#include <chrono>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace quarrix {

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#endif
}

class SpinBudget {
 public:
  using Clock = std::chrono::steady_clock;

  // Spins until ready() or the budget runs out; returns ready(). When it
  // returns false the caller sleeps until ready(), then calls Slept().
  template <class Ready>
  bool Spin(Ready ready);
  void Slept();

 private:
  // How many rounds to spin this time; 0 when spinning does not pay now.
  std::int64_t Rounds();
  void Learn(std::int64_t waitedNs);

  Clock::time_point waitStart_;
  // The share of recent waits that ended within a spin, in 1/1024 parts.
  std::int64_t shortShare_ = 1024;
  std::uint32_t waits_ = 0;
  bool severalCpus_ = true;
};

double NanosecondsPerRelax();

template <class Ready>
bool SpinBudget::Spin(Ready ready) {
  if (ready()) return true;
  waitStart_ = Clock::now();
  const std::int64_t rounds = Rounds();
  for (std::int64_t round = 1; round <= rounds; ++round) {
    CpuRelax();
    if (ready()) {
      Learn(static_cast<std::int64_t>(double(round) * NanosecondsPerRelax()));
      return true;
    }
  }
  return false;
}

}  // namespace quarrix
