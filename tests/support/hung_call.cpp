// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/hung_call.h"

#include <cerrno>
#include <chrono>

namespace quarrix::testing {
namespace {

// Parks callers of Enter on a condition variable until the flag set by Release, or the time limit,
// lets them go.
constexpr std::chrono::seconds kLongestHold{30};

}  // namespace

void HungCall::Enter() {
  std::unique_lock lock(mutex_);
  entered_ = true;
  // The predicate lets a thread through at once when Release came first, and ignores spurious
  // wake-ups.
  released_.wait_for(lock, kLongestHold, [this] { return isReleased_; });
}

bool HungCall::Entered() {
  std::lock_guard lock(mutex_);
  return entered_;
}

void HungCall::Release() {
  {
    std::lock_guard lock(mutex_);
    isReleased_ = true;
  }
  released_.notify_all();
}

int HungFolders::Open(int, const char*, int) {
  hung_.Enter();
  errno = EIO;
  return -1;
}

}  // namespace quarrix::testing
