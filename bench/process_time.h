// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Wall time and the process's CPU time (all its threads, user and system)
// of a piece of work. A hand-over that spins shows up as CPU time well above
// the wall time; one that sleeps well does not.
#include <sys/resource.h>

#include <chrono>

namespace quarrix::bench {

struct ProcessTime {
  double wall = 0;  // seconds
  double cpu = 0;   // seconds, every thread of the process together
};

inline double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& time) { return double(time.tv_sec) + time.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

template <class Work>
ProcessTime Measure(Work&& work) {
  const double cpuBefore = ProcessCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  work();
  ProcessTime time;
  time.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  time.cpu = ProcessCpuSeconds() - cpuBefore;
  return time;
}

}  // namespace quarrix::bench
