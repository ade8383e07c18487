// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/hand_over/futex.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace quarrix {
namespace {

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
                  std::atomic<std::uint32_t>::is_always_lock_free,
              "the kernel reads the word in place");

std::uint32_t* Address(std::atomic<std::uint32_t>& word) {
  return reinterpret_cast<std::uint32_t*>(&word);
}

}  // namespace

void FutexWait(std::atomic<std::uint32_t>& word, std::uint32_t expected,
               std::chrono::nanoseconds timeout) {
  timespec limit{};
  timespec* limitOrNone = nullptr;
  if (timeout.count() > 0) {
    limit.tv_sec = static_cast<time_t>(timeout.count() / 1'000'000'000);
    limit.tv_nsec = static_cast<long>(timeout.count() % 1'000'000'000);
    limitOrNone = &limit;
  }
  // Every outcome (woken, timed out, the word already changed, a signal)
  // sends the caller back to its test.
  syscall(SYS_futex, Address(word), FUTEX_WAIT_PRIVATE, expected, limitOrNone, nullptr, 0);
}

void FutexWake(std::atomic<std::uint32_t>& word, int count) {
  syscall(SYS_futex, Address(word), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
}

}  // namespace quarrix
