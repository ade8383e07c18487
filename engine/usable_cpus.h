// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How many CPUs the calling thread may run on: those of its affinity mask
// (taskset, a container's cpuset), not those the machine has. At least one.
#include <cstddef>

namespace quarrix {

std::size_t UsableCpus();

}  // namespace quarrix
