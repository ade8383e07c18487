// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sleeping on a 32-bit atomic word until another thread changes it and wakes
// the sleeper: the kernel's futex, bare. The hand-over needs a sleep with a
// time limit, which std::atomic::wait lacks, and one that neither spins nor
// yields on its own, since its callers decide that themselves.
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>

namespace quarrix {

// Sleeps while word holds expected, until FutexWake or timeout (none when
// zero or less). May return early for no reason: callers test again.
void FutexWait(std::atomic<std::uint32_t>& word, std::uint32_t expected,
               std::chrono::nanoseconds timeout = std::chrono::nanoseconds::zero());
// Wakes every thread sleeping on word, or at most `count` of them.
void FutexWake(std::atomic<std::uint32_t>& word, int count = INT_MAX);

}  // namespace quarrix
