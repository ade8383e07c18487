// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/usable_cpus.h"

#include <sched.h>

#include <thread>

namespace quarrix {

std::size_t UsableCpus() {
  cpu_set_t cpus;
  if (::sched_getaffinity(0, sizeof cpus, &cpus) == 0) {
    const int count = CPU_COUNT(&cpus);
    if (count > 0) return static_cast<std::size_t>(count);
  }
  // A mask wider than cpu_set_t holds: ask the library instead.
  const unsigned count = std::thread::hardware_concurrency();
  return count > 0 ? count : 1;
}

}  // namespace quarrix
