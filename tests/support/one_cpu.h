// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Confines the calling thread, and every thread it starts meanwhile, to the
// first CPU it may use, so that a worker and the thread that serves it must
// take turns on it; gives the thread back its CPUs when destroyed.
#include <sched.h>

namespace quarrix {

class OneCpu {
 public:
  OneCpu() {
    sched_getaffinity(0, sizeof saved_, &saved_);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &saved_)) {
        CPU_SET(cpu, &one);
        break;
      }
    }
    sched_setaffinity(0, sizeof one, &one);
  }
  ~OneCpu() { sched_setaffinity(0, sizeof saved_, &saved_); }
  OneCpu(const OneCpu&) = delete;
  OneCpu& operator=(const OneCpu&) = delete;

 private:
  cpu_set_t saved_;
};

}  // namespace quarrix
